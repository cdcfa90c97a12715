/*
 * Keeps the engine's GLSL as string constants and hands out pointers to them; nothing is compiled
 * here. BuildProgram in GLBackend.cpp joins the pieces: version and defines, the common prelude,
 * the prelude of one stage, then the shader body, which can therefore call the kz_ functions. A
 * body holds both stages, and the VERTEX or FRAGMENT define picks one. The backend looks the kz_
 * uniforms up by name, so a rename here has to be made there too.
 */
#include "engine/render/BuiltinShaders.h"

#include <string>

namespace Engine {

namespace {
constexpr const char* kCommon = R"GLSL(
uniform mat4 kz_MatrixV;
uniform mat4 kz_MatrixVP;
uniform vec3 kz_CameraPos;
uniform vec3 kz_LightDir;
uniform vec3 kz_LightColor;
uniform vec3 kz_Ambient;
)GLSL";

// Instance data is one flat run of vec4s, read at base + instance * stride + slot: with base 10,
// stride 6, instance 2 and slot 4 that is texel 26. Slots 0 to 3 are the columns of the object's
// matrix.
constexpr const char* kVertex = R"GLSL(
layout(location = 0) in vec3 kz_Position;
layout(location = 1) in vec3 kz_Normal;
layout(location = 2) in vec2 kz_UV;
uniform samplerBuffer kz_Instances;
uniform int kz_InstanceBase;
uniform int kz_InstanceStride;
vec4 kz_InstanceData(int slot) {
    return texelFetch(kz_Instances, kz_InstanceBase + gl_InstanceID * kz_InstanceStride + slot);
}
mat4 kz_ObjectToWorld() {
    return mat4(kz_InstanceData(0), kz_InstanceData(1), kz_InstanceData(2), kz_InstanceData(3));
}
// Normals through the cofactor of the upper 3x3, right for non-uniform scale without an inverse.
vec3 kz_NormalToWorld(mat4 m, vec3 n) {
    vec3 a = m[0].xyz, b = m[1].xyz, c = m[2].xyz;
    return normalize(cross(b, c) * n.x + cross(c, a) * n.y + cross(a, b) * n.z);
}
)GLSL";

// The push of 0.03 along the normal and the 0.0015 taken off the depth keep a surface from
// shadowing itself. Points outside the map count as lit. With a strength of 0.6, a fully covered
// point keeps 0.4 of the sunlight.
constexpr const char* kFragment = R"GLSL(
out vec4 kz_FragColor;
#if !defined(SHADOW_CASTER) && !defined(NO_SHADOW_LOOKUP)
uniform sampler2DShadow kz_ShadowMap;
uniform mat4 kz_ShadowMatrix;
uniform float kz_ShadowStrength;
uniform int kz_ShadowsOn;
#endif
float kz_Shadow(vec3 worldPos, vec3 normal) {
#if defined(SHADOW_CASTER) || defined(NO_SHADOW_LOOKUP)
    return 1.0;
#else
    if (kz_ShadowsOn == 0) return 1.0;
    vec4 p = kz_ShadowMatrix * vec4(worldPos + normal * 0.03, 1.0);
    vec3 c = p.xyz / p.w * 0.5 + 0.5;
    if (c.x <= 0.0 || c.x >= 1.0 || c.y <= 0.0 || c.y >= 1.0 || c.z >= 1.0) return 1.0;
    // One filtered compare: the four texels around the point, blended by position.
    float lit = texture(kz_ShadowMap, vec3(c.xy, c.z - 0.0015));
    return mix(1.0, lit, kz_ShadowStrength);
#endif
}
vec3 kz_Lighting(vec3 albedo, vec3 normal, vec3 worldPos) {
    float ndl = max(dot(normal, kz_LightDir), 0.0);
    // Facing away from the sun nothing is lit, so there is no shadow to look up.
    float shadow = ndl > 0.0 ? kz_Shadow(worldPos, normal) : 1.0;
    return albedo * (kz_Ambient + kz_LightColor * ndl * shadow);
}
)GLSL";

// _Color and _MainTex_ST are not uniforms: BuildProgram defines them as instance data reads in the
// vertex stage only, which is why the colour travels to the fragment stage in v_Color.
constexpr const char* kStandard = R"GLSL(
#pragma instanced vec4 _Color 1 1 1 1
#pragma instanced vec4 _MainTex_ST 1 1 0 0
uniform sampler2D _MainTex;

#ifdef VERTEX
out vec3 v_WorldPos;
out vec3 v_Normal;
out vec2 v_UV;
out vec4 v_Color;
void main() {
    mat4 m = kz_ObjectToWorld();
    vec4 world = m * vec4(kz_Position, 1.0);
    v_WorldPos = world.xyz;
    v_Normal = kz_NormalToWorld(m, kz_Normal);
    v_UV = kz_UV * _MainTex_ST.xy + _MainTex_ST.zw;
    v_Color = _Color;
    gl_Position = kz_MatrixVP * world;
}
#endif

#ifdef FRAGMENT
in vec3 v_WorldPos;
in vec3 v_Normal;
in vec2 v_UV;
in vec4 v_Color;
void main() {
#ifdef NO_MAIN_TEX
    vec4 albedo = v_Color;  // the white texture
#else
    vec4 albedo = texture(_MainTex, v_UV) * v_Color;
#endif
#ifdef UNLIT
    kz_FragColor = albedo;
#else
    kz_FragColor = vec4(kz_Lighting(albedo.rgb, normalize(v_Normal), v_WorldPos), albedo.a);
#endif
}
#endif
)GLSL";

// Has to come before kStandard, whose fragment stage tests UNLIT to skip kz_Lighting.
constexpr const char* kUnlit = R"GLSL(
#define UNLIT 1
)GLSL";
}  // namespace

const char* BuiltinShaders::CommonPrelude() { return kCommon; }
const char* BuiltinShaders::VertexPrelude() { return kVertex; }
const char* BuiltinShaders::FragmentPrelude() { return kFragment; }

const char* BuiltinShaders::Source(std::string_view name) {
    if (name == "Standard") return kStandard;
    if (name == "Unlit") {
        // Joined once, on the first request; the string is static and unchanged afterwards, so the
        // returned pointer stays valid.
        static const std::string unlit = std::string(kUnlit) + kStandard;
        return unlit.c_str();
    }
    return nullptr;
}

}  // namespace Engine
