// Characters: vertex positions and normals come from baked animation textures (one row per frame,
// one texel per vertex); the colour from a skin atlas rectangle, optionally tinted by a colour mask.
//
// Per instance (set by the animator and the skin controller through the property block):
//   _AnimationFrames  (previous start row, previous end row, new start row, new end row), normalised
//   _DT               (previous start time, new start time, previous loop, new loop)  loop 1 or -1
//   _Length           (previous length, new length, -, -) seconds
//   _BlendStart       game time of the switch; the previous clip fades out over _BlendDuration
//   _MainTex_ST       skin rectangle as (width, height, x, y)
//   _MaskColor        tint where the atlas alpha is 1 (keyword USE_COLOR_MASK)
// Keyword ALPHA_CLIP cuts away transparent atlas texels (the face).
#pragma instanced vec4 _AnimationFrames
#pragma instanced vec4 _DT
#pragma instanced vec4 _Length
#pragma instanced float _BlendStart
#pragma instanced vec4 _MainTex_ST 1 1 0 0
#pragma instanced vec4 _MaskColor 1 1 1 1
#pragma instanced vec4 _Color 1 1 1 1
#pragma property float _BlendDuration 0.2
uniform sampler2D _AnimationTex;
uniform vec4 _AnimationTex_TexelSize;  // the baked height: the rows are fractions of it
uniform sampler2D _AnimationNormals;
uniform sampler2D _MainTex;
uniform float _GTime;
uniform float _BlendDuration;

#ifdef VERTEX
// Three slots (a software rasterizer keeps and interpolates each per triangle): the world position
// and normal carry the atlas coordinates in their fourth components; the tint and the colour mask
// travel as 8-bit colours in one flat slot.
out vec4 v_PositionU;
out vec4 v_NormalV;
flat out uvec2 v_Tints;

uint PackColor(vec3 c) {
    uvec3 b = uvec3(clamp(c, 0.0, 1.0) * 255.0 + 0.5);
    return b.r | (b.g << 8) | (b.b << 16);
}

// This vertex in one baked clip at the current time: rows [start, end) hold its frames, and the row
// after the last is a copy of the first, so a looping clip interpolates straight back to its start.
void SampleClip(float startRow, float endRow, float startTime, float len, float loopFlag, out vec3 pos, out vec3 nrm) {
    float rows = _AnimationTex_TexelSize.w;
    float first = floor(startRow * rows + 0.5);
    float frames = max(floor(endRow * rows + 0.5) - first, 1.0);
    float phase = len > 0.0 ? max(_GTime - startTime, 0.0) / len : 0.0;
    float f = loopFlag > 0.0 ? fract(phase) * frames : clamp(phase * frames, 0.0, frames - 1.0);
    int row = int(first + floor(f));
    float k = fract(f);
    ivec2 a = ivec2(gl_VertexID, row);
    ivec2 b = ivec2(gl_VertexID, row + 1);
    pos = mix(texelFetch(_AnimationTex, a, 0).xyz, texelFetch(_AnimationTex, b, 0).xyz, k);
    nrm = mix(texelFetch(_AnimationNormals, a, 0).xyz, texelFetch(_AnimationNormals, b, 0).xyz, k);
}

void main() {
    vec3 pos = kz_Position;
    vec3 nrm = kz_Normal;
    if (_AnimationFrames.w > _AnimationFrames.z) {
        SampleClip(_AnimationFrames.z, _AnimationFrames.w, _DT.y, _Length.y, _DT.w, pos, nrm);
        float w = _BlendDuration > 0.0 ? clamp((_GTime - _BlendStart) / _BlendDuration, 0.0, 1.0) : 1.0;
        if (w < 1.0 && _AnimationFrames.y > _AnimationFrames.x) {
            vec3 p0, n0;
            SampleClip(_AnimationFrames.x, _AnimationFrames.y, _DT.x, _Length.x, _DT.z, p0, n0);
            pos = mix(p0, pos, w);
            nrm = mix(n0, nrm, w);
        }
    }
    mat4 m = kz_ObjectToWorld();
    vec4 world = m * vec4(pos, 1.0);
    // Stay a little inside the skin's rectangle so filtering never reaches the neighbouring skin.
    vec2 uv = clamp(kz_UV, vec2(0.01), vec2(0.99)) * _MainTex_ST.xy + _MainTex_ST.zw;
    v_PositionU = vec4(world.xyz, uv.x);
    v_NormalV = vec4(kz_NormalToWorld(m, nrm), uv.y);
    v_Tints = uvec2(PackColor(_Color.rgb), PackColor(_MaskColor.rgb));
    gl_Position = kz_MatrixVP * world;
}
#endif

#ifdef FRAGMENT
in vec4 v_PositionU;
in vec4 v_NormalV;
flat in uvec2 v_Tints;

vec3 UnpackColor(uint c) { return vec3(uvec3(c, c >> 8, c >> 16) & 255u) / 255.0; }

void main() {
    vec4 tex = texture(_MainTex, vec2(v_PositionU.w, v_NormalV.w));
#ifdef ALPHA_CLIP
    if (tex.a < 0.5) discard;
#endif
    vec3 albedo = tex.rgb;
#ifdef USE_COLOR_MASK
    albedo = mix(albedo, UnpackColor(v_Tints.y), tex.a);
#endif
    albedo *= UnpackColor(v_Tints.x);
    kz_FragColor = vec4(kz_Lighting(albedo, normalize(v_NormalV.xyz), v_PositionU.xyz), 1.0);
}
#endif
