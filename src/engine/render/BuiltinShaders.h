#pragma once
// Shaders that ship inside the engine, and the GLSL prelude every shader is compiled with.
//
// The prelude gives both stages the camera and light uniforms (kz_MatrixVP, kz_CameraPos, kz_LightDir
// pointing at the light, kz_LightColor, kz_Ambient); the vertex stage the attributes kz_Position,
// kz_Normal, kz_UV, kz_ObjectToWorld() and kz_NormalToWorld(); the fragment stage kz_FragColor,
// kz_Shadow(worldPos, normal) and kz_Lighting(albedo, normal, worldPos). The shadow pass compiles the
// same text with SHADOW_CASTER defined.
#include <string_view>

namespace Engine {

class BuiltinShaders {
public:
    /// "Standard" (lit, _Color, _MainTex with _MainTex_ST) or "Unlit"; null for other names.
    static const char* Source(std::string_view name);
    static const char* VertexPrelude();
    static const char* FragmentPrelude();
    static const char* CommonPrelude();
};

}  // namespace Engine
