/*
 * Draws frames with OpenGL 3.3. Create checks the driver and makes the shared objects; after that
 * a frame is BeginFrame, a DrawPass for each camera view, then EndFrame. DrawPass renders the
 * shadow casters into a depth map first and then the view, both through State::DrawList, which
 * uploads the instance data and issues one instanced draw per batch. Meshes, textures and shader
 * variants carry their GL objects in their own gpu pointer, made on first use; meshes and textures
 * are uploaded again when their version changes. All of it needs the GL context to be current on
 * the calling thread.
 */
#include "engine/render/GLBackend.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <glm/gtc/type_ptr.hpp>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/BuiltinShaders.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

namespace Engine {

namespace {
constexpr int kShadowMapSize = 1024;
constexpr GLint kInstanceUnit = 0;
constexpr GLint kShadowUnit = 1;
// Material samplers are numbered from here, so they can't take the units of the instance buffer
// and the shadow map.
constexpr GLint kFirstMaterialUnit = 2;
// Batches with a render queue of this value or more are blended in the view and leave depth
// unwritten.
constexpr int kTransparentQueue = 3000;

// GL objects outlive nothing: once the context is gone, deleters leave them to the driver.
bool g_contextAlive = false;

// The owner tells whether these buffers were made for the mesh that points at them, and the
// version whether they hold its current data. Mesh() checks both before reusing them.
struct GpuMesh {
    const Mesh* owner = nullptr;
    uint32_t version = 0;
    GLuint vao = 0, vbo = 0, ebo = 0;
    GLsizei indexCount = 0;
    ~GpuMesh() {
        if (!g_contextAlive) return;
        glDeleteVertexArrays(1, &vao);
        glDeleteBuffers(1, &vbo);
        glDeleteBuffers(1, &ebo);
    }
};

struct GpuTexture {
    const Texture* owner = nullptr;
    uint32_t version = 0;
    GLuint id = 0;
    ~GpuTexture() {
        if (g_contextAlive) glDeleteTextures(1, &id);
    }
};

// A uniform that SetProperties fills from overrides, material, globals or shader default. The unit
// is -1 for anything but a sampler.
struct Uniform {
    GLint location;
    GLenum type;
    int propertyId;
    GLint unit;              // texture unit for samplers
    GLint texelSize = -1;    // a sampler's "<name>_TexelSize": (1/width, 1/height, width, height)
};

// A location of -1 means the linked program has no such uniform; glUniform calls ignore it, so
// callers needn't check. The failed flag keeps a broken shader from being compiled again for each
// batch.
struct Program {
    GLuint id = 0;
    bool failed = false;
    std::vector<Uniform> properties;  // uniforms named like shader properties
    GLint matrixV = -1, matrixVP = -1, cameraPos = -1, lightDir = -1, lightColor = -1, ambient = -1;
    GLint shadowMatrix = -1, shadowStrength = -1, shadowsOn = -1, shadowMap = -1;
    GLint instances = -1, instanceBase = -1, instanceStride = -1;
    ~Program() {
        if (g_contextAlive && id) glDeleteProgram(id);
    }
};

// A variant's programs: drawing the view (with or without looking the shadow map up) and drawing
// into the shadow map.
enum class ProgramKind { Lit, Unshadowed, Caster };

// Up to six programs, each built when a batch first needs it. ProgramKind's values are the first
// index, so an untextured caster is programs[2][1]; a new kind needs a larger array.
struct GpuVariant {
    const ShaderVariant* owner = nullptr;
    Program programs[3][2];  // by kind, then whether the main texture is white (none is set)
};

// Returns 0 after logging the compiler's message; otherwise the caller owns the shader and has to
// delete it.
GLuint Compile(GLenum stage, const std::string& text, const std::string& what) {
    GLuint s = glCreateShader(stage);
    const char* src = text.c_str();
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[4096];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        Log::Error("Shader {0} ({1}) doesn't compile: {2}", what, stage == GL_VERTEX_SHADER ? "vertex" : "fragment", log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Both stages are compiled before either result is checked, so errors in both are logged in one
// go. Returns 0 on failure with nothing left allocated.
GLuint Link(const std::string& vs, const std::string& fs, const std::string& what) {
    GLuint v = Compile(GL_VERTEX_SHADER, vs, what);
    GLuint f = Compile(GL_FRAGMENT_SHADER, fs, what);
    if (!v || !f) {
        if (v) glDeleteShader(v);
        if (f) glDeleteShader(f);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // The shaders are still attached, so this only marks them; GL frees them together with the
    // program.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[4096];
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        Log::Error("Shader {0} doesn't link: {1}", what, log);
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

// Leaves prog with either a linked id or the failed flag set, which is what ProgramFor relies on
// to build it only once.
void BuildProgram(Program& prog, const ShaderVariant& variant, ProgramKind kind, bool untextured) {
    const bool shadowPass = kind == ProgramKind::Caster;
    // GLSL wants #version ahead of everything but comments and blank space, so the defines are
    // appended after it.
    std::string defines = "#version 330 core\n";
    for (const auto& k : variant.keywords) defines += "#define " + k + " 1\n";
    if (shadowPass) defines += "#define SHADOW_CASTER 1\n";
    if (kind == ProgramKind::Unshadowed) defines += "#define NO_SHADOW_LOOKUP 1\n";
    if (untextured) defines += "#define NO_MAIN_TEX 1\n";
    std::string instanced;
    // Turns each instanced property into a read of its slot: a vector _Color in slot 4 becomes
    // "#define _Color kz_InstanceData(4)", and a float gets ".x" added. Only the vertex text
    // receives these lines, because gl_InstanceID doesn't exist in the fragment stage.
    for (const auto& ip : variant.shader->instancedProperties())
        instanced += "#define " + ShaderPropertyIds::Name(ip.id) + " kz_InstanceData(" + std::to_string(ip.slot) + ")" +
                     (ip.type == PropertyType::Float ? ".x" : "") + "\n";
    const std::string& body = variant.shader->source();
    const std::string vs = defines + "#define VERTEX 1\n" + BuiltinShaders::CommonPrelude() + BuiltinShaders::VertexPrelude() +
                           instanced + "#line 1\n" + body;
    // Into the shadow map only depth is written: unless the shader cuts texels away, an empty
    // fragment stage, so the vertex stage's outputs (and what feeds them) drop out and the
    // rasterizer interpolates nothing.
    const bool depthOnly = shadowPass && std::find(variant.keywords.begin(), variant.keywords.end(), "ALPHA_CLIP") ==
                                             variant.keywords.end();
    const std::string fs = depthOnly ? "#version 330 core\nvoid main() {}\n"
                                     : defines + "#define FRAGMENT 1\n" + BuiltinShaders::CommonPrelude() +
                                           BuiltinShaders::FragmentPrelude() + "#line 1\n" + body;
    // The label used in error messages, telling apart the programs built from one variant.
    const std::string what = variant.shader->name() + (variant.key.empty() ? "" : " [" + variant.key + "]") +
                             (shadowPass ? " shadow" : kind == ProgramKind::Unshadowed ? " unshadowed" : "") +
                             (untextured ? " untextured" : "");
    prog.id = Link(vs, fs, what);
    if (!prog.id) {
        prog.failed = true;
        return;
    }
    const GLuint p = prog.id;
    prog.matrixV = glGetUniformLocation(p, "kz_MatrixV");
    prog.matrixVP = glGetUniformLocation(p, "kz_MatrixVP");
    prog.cameraPos = glGetUniformLocation(p, "kz_CameraPos");
    prog.lightDir = glGetUniformLocation(p, "kz_LightDir");
    prog.lightColor = glGetUniformLocation(p, "kz_LightColor");
    prog.ambient = glGetUniformLocation(p, "kz_Ambient");
    prog.shadowMatrix = glGetUniformLocation(p, "kz_ShadowMatrix");
    prog.shadowStrength = glGetUniformLocation(p, "kz_ShadowStrength");
    prog.shadowsOn = glGetUniformLocation(p, "kz_ShadowsOn");
    prog.shadowMap = glGetUniformLocation(p, "kz_ShadowMap");
    prog.instances = glGetUniformLocation(p, "kz_Instances");
    prog.instanceBase = glGetUniformLocation(p, "kz_InstanceBase");
    prog.instanceStride = glGetUniformLocation(p, "kz_InstanceStride");
    // glUniform1i writes to the program in use, so it has to be bound first. The sampler units are
    // stored in the program and need setting only once. DrawList doesn't yet hold a newly built
    // program as its current one, so it binds it again and fills in the pass uniforms.
    glUseProgram(p);
    if (prog.instances >= 0) glUniform1i(prog.instances, kInstanceUnit);
    if (prog.shadowMap >= 0) glUniform1i(prog.shadowMap, kShadowUnit);
    GLint count = 0;
    glGetProgramiv(p, GL_ACTIVE_UNIFORMS, &count);
    GLint unit = kFirstMaterialUnit;
    for (GLint i = 0; i < count; ++i) {
        char name[256];
        GLsizei len = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(p, static_cast<GLuint>(i), sizeof name, &len, &size, &type, name);
        // The engine's own uniforms are set in DrawList from the pass and lighting, not from
        // material properties.
        if (std::strncmp(name, "kz_", 3) == 0 || std::strncmp(name, "gl_", 3) == 0) continue;
        // Texel sizes are written along with their sampler, so they get no entry of their own. In
        // "_MainTex_TexelSize", 18 characters long, the comparison starts at character 8.
        if (const size_t n = std::strlen(name); n > 10 && std::strcmp(name + n - 10, "_TexelSize") == 0) continue;
        Uniform u{glGetUniformLocation(p, name), type, ShaderPropertyIds::Get(name), -1};
        // Units are handed out in the order GL lists the samplers: the first gets 2, the next 3.
        if (type == GL_SAMPLER_2D) {
            u.unit = unit++;
            glUniform1i(u.location, u.unit);
            u.texelSize = glGetUniformLocation(p, (std::string(name) + "_TexelSize").c_str());
        }
        prog.properties.push_back(u);
    }
}

GLint WrapOf(const Texture& t) { return t.wrapMode() == TextureWrapMode::Clamp ? GL_CLAMP_TO_EDGE : GL_REPEAT; }
GLint FilterOf(const Texture& t) { return t.filterMode() == FilterMode::Point ? GL_NEAREST : GL_LINEAR; }

// One triangle covering the whole screen, made from the vertex number alone: vertices 0, 1 and 2
// land on (-1,-1), (3,-1) and (-1,3). With z and w both 1 it lies at depth 1.0, the value the
// depth buffer is cleared to.
constexpr const char* kSkyVertex = R"GLSL(#version 330 core
uniform mat4 u_InverseViewProjection;
uniform vec3 u_CameraPos;
out vec3 v_Ray;
void main() {
    vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2) * 2.0 - 1.0;
    // The far plane's points are linear in screen position, so the ray interpolates exactly.
    vec4 far = u_InverseViewProjection * vec4(p, 1.0, 1.0);
    v_Ray = far.xyz / far.w - u_CameraPos;
    gl_Position = vec4(p, 1.0, 1.0);
}
)GLSL";

// Mirrors RenderSettings::SkyColor.
constexpr const char* kSkyFragment = R"GLSL(#version 330 core
in vec3 v_Ray;
uniform vec3 u_Top;
uniform vec3 u_Horizon;
uniform vec3 u_Bottom;
out vec4 o_Color;
void main() {
    vec3 dir = normalize(v_Ray);
    vec3 c = dir.y >= 0.0 ? mix(u_Horizon, u_Top, pow(dir.y, 0.6)) : mix(u_Horizon, u_Bottom, pow(-dir.y, 0.4));
    o_Color = vec4(c, 1.0);
}
)GLSL";
}  // namespace

// Lives as long as the backend. The screen size and lighting are those of the last BeginFrame, and
// the passes that follow read them from here.
struct GLBackend::State {
    glm::ivec2 screen{1, 1};
    FrameLighting lighting;
    GLuint instanceBuffer = 0, instanceTexture = 0;
    GLuint shadowFbo = 0, shadowTexture = 0;
    GLuint skyProgram = 0, emptyVao = 0;
    GLint skyInvVP = -1, skyCam = -1, skyTop = -1, skyHorizon = -1, skyBottom = -1;
    // Variants already logged as not drawn, so a broken shader gives one message instead of one
    // per frame.
    std::unordered_set<const ShaderVariant*> reportedFailures;

    GpuMesh* Mesh(const Engine::Mesh& m);
    GLuint TextureId(const Texture& t);
    Program* ProgramFor(const ShaderVariant& v, ProgramKind kind, bool untextured);
    void Upload(const DrawList& list);
    /// `beforeTransparent` runs once, after the opaque batches (the sky goes there).
    void DrawList(const Engine::DrawList& list, const RenderPass& pass, bool shadowPass,
                  const std::function<void()>& beforeTransparent = {});
    void DrawSky(const RenderPass& pass);
    void SetProperties(const Program& p, const DrawBatch& b);
    void EnsureShadowMap();
};

// Returns the mesh's GL buffers, uploading if they are missing or outdated. The mesh's gpu pointer
// owns the result. An upload leaves this mesh's vertex array bound.
GpuMesh* GLBackend::State::Mesh(const Engine::Mesh& m) {
    auto gpu = std::static_pointer_cast<GpuMesh>(m.gpu);
    if (gpu && gpu->owner == &m && gpu->version == m.version()) return gpu.get();
    // A mesh that merely changed keeps its GL names and has them refilled below; new ones are made
    // only if it has none, or if its pointer leads to buffers of another mesh.
    if (!gpu || gpu->owner != &m) {
        gpu = std::make_shared<GpuMesh>();
        gpu->owner = &m;
        glGenVertexArrays(1, &gpu->vao);
        glGenBuffers(1, &gpu->vbo);
        glGenBuffers(1, &gpu->ebo);
        m.gpu = gpu;
    }
    // Eight floats a vertex: position, normal, UV. That gives a stride of 32 bytes with the normal
    // at byte 12 and the UV at 24. Vertices beyond the end of a shorter normal or UV list get an
    // upward normal or a zero UV.
    std::vector<float> interleaved;
    interleaved.reserve(m.positions.size() * 8);
    for (size_t i = 0; i < m.positions.size(); ++i) {
        const glm::vec3 n = i < m.normals.size() ? m.normals[i] : glm::vec3(0, 1, 0);
        const glm::vec2 uv = i < m.uvs.size() ? m.uvs[i] : glm::vec2(0.0f);
        interleaved.insert(interleaved.end(), {m.positions[i].x, m.positions[i].y, m.positions[i].z, n.x, n.y, n.z, uv.x, uv.y});
    }
    // Bound before the rest, because the vertex array records the index buffer and the attribute
    // layout set below. Drawing later needs only this one bind.
    glBindVertexArray(gpu->vao);
    glBindBuffer(GL_ARRAY_BUFFER, gpu->vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(interleaved.size() * sizeof(float)), interleaved.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu->ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.indices.size() * sizeof(uint32_t)), m.indices.data(),
                 GL_STATIC_DRAW);
    constexpr GLsizei stride = 8 * sizeof(float);
    // Attributes 0, 1 and 2 match the layout locations in the vertex prelude.
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
    gpu->indexCount = static_cast<GLsizei>(m.indices.size());
    gpu->version = m.version();
    return gpu.get();
}

// Returns the texture's GL name, uploading first if needed. An upload binds it on whichever unit
// is active, so the caller has to select the intended unit beforehand or another sampler's binding
// is replaced.
GLuint GLBackend::State::TextureId(const Texture& t) {
    auto gpu = std::static_pointer_cast<GpuTexture>(t.gpu);
    if (gpu && gpu->owner == &t && gpu->version == t.version()) return gpu->id;
    if (!gpu || gpu->owner != &t) {
        gpu = std::make_shared<GpuTexture>();
        gpu->owner = &t;
        glGenTextures(1, &gpu->id);
        t.gpu = gpu;
    }
    glBindTexture(GL_TEXTURE_2D, gpu->id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (t.format() == TextureFormat::RGBA8) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width(), t.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, t.bytes().data());
        // GL has taken its copy by the time glTexImage2D returns, so the pixels can be let go.
        t.ReleasePixels();
    } else {
        // Half floats hold baked positions to a millimetre at half the memory; unit vectors take 8
        // signed bits a component.
        // Only the rows holding data, in strips, so no whole copy of the pixels is ever made here.
        const int rows = t.dataRows();
        glTexImage2D(GL_TEXTURE_2D, 0, t.unitVectors() ? GL_RGBA8_SNORM : GL_RGBA16F, t.width(), rows, 0, GL_RGBA, GL_FLOAT,
                     nullptr);
        // Strips of about 256 KB at 16 bytes a texel: a width of 1024 gives 16 rows. Above 16384
        // texels the division gives 0, so at least one row is kept and the loop moves on.
        const int strip = std::max(1, (256 * 1024) / (t.width() * 16));
        std::vector<float> pixels;
        for (int y = 0; y < rows; y += strip) {
            // The last strip may be shorter: 40 rows in strips of 16 go up as 16, 16 and 8.
            const int n = std::min(strip, rows - y);
            t.ReadRows(y, n, pixels);
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y, t.width(), n, GL_RGBA, GL_FLOAT, pixels.data());
        }
        t.ReleasePixels();
    }
    // No mipmaps are uploaded, and GL's default minifying filter needs them; without this line the
    // texture would be incomplete and couldn't be sampled properly.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, FilterOf(t));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, FilterOf(t));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, WrapOf(t));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, WrapOf(t));
    gpu->version = t.version();
    return gpu->id;
}

// Finds the program for this use of the variant, building it on first request. Null means the
// build failed, now or earlier, and the batch has to be skipped.
Program* GLBackend::State::ProgramFor(const ShaderVariant& v, ProgramKind kind, bool untextured) {
    auto gpu = std::static_pointer_cast<GpuVariant>(v.gpu);
    if (!gpu || gpu->owner != &v) {
        gpu = std::make_shared<GpuVariant>();
        gpu->owner = &v;
        v.gpu = gpu;
    }
    Program& p = gpu->programs[static_cast<int>(kind)][untextured ? 1 : 0];
    if (!p.id && !p.failed) BuildProgram(p, v, kind, untextured);
    return p.failed ? nullptr : &p;
}

// Replaces the contents of the one instance buffer, so a list has to be drawn before the next is
// uploaded. Draws already issued keep the old data, since glBufferData gives the buffer a new
// store. The buffer texture stays on unit 0, where kz_Instances reads it.
void GLBackend::State::Upload(const Engine::DrawList& list) {
    glBindBuffer(GL_TEXTURE_BUFFER, instanceBuffer);
    glBufferData(GL_TEXTURE_BUFFER, static_cast<GLsizeiptr>(list.instances.size() * sizeof(glm::vec4)),
                 list.instances.empty() ? nullptr : list.instances.data(), GL_STREAM_DRAW);
    glActiveTexture(GL_TEXTURE0 + kInstanceUnit);
    glBindTexture(GL_TEXTURE_BUFFER, instanceTexture);
    glTexBuffer(GL_TEXTURE_BUFFER, GL_RGBA32F, instanceBuffer);
}

// The first source that has a value wins: the batch's overrides, the material, the globals, then
// the shader's default, and zero if there is none. Values stay in the program between draws, so
// they are written for every batch; otherwise one material would show the previous one's settings.
void GLBackend::State::SetProperties(const Program& p, const DrawBatch& b) {
    const PropertySheet& globals = Shader::Globals();
    const PropertySheet& props = b.material->properties();
    const Shader& shader = *b.variant->shader;
    for (const Uniform& u : p.properties) {
        const PropertyValue* v = b.overrides ? b.overrides->Find(u.propertyId) : nullptr;
        if (!v) v = props.Find(u.propertyId);
        if (!v) v = globals.Find(u.propertyId);
        const glm::vec4* def = v ? nullptr : shader.DefaultOf(u.propertyId);
        switch (u.type) {
            case GL_FLOAT:
                glUniform1f(u.location, v ? v->AsFloat() : (def ? def->x : 0.0f));
                break;
            case GL_FLOAT_VEC2: {
                const glm::vec4 x = v ? v->AsVector() : (def ? *def : glm::vec4(0.0f));
                glUniform2f(u.location, x.x, x.y);
                break;
            }
            case GL_FLOAT_VEC3: {
                const glm::vec4 x = v ? v->AsVector() : (def ? *def : glm::vec4(0.0f));
                glUniform3f(u.location, x.x, x.y, x.z);
                break;
            }
            case GL_FLOAT_VEC4: {
                const glm::vec4 x = v ? v->AsVector() : (def ? *def : glm::vec4(0.0f));
                glUniform4fv(u.location, 1, glm::value_ptr(x));
                break;
            }
            case GL_FLOAT_MAT4: {
                // A matrix doesn't use the shader default: if unset it is the identity.
                const glm::mat4 m = v ? v->data : glm::mat4(1.0f);
                glUniformMatrix4fv(u.location, 1, GL_FALSE, glm::value_ptr(m));
                break;
            }
            case GL_INT:
                // The fraction is cut off, so 2.9 arrives as 2.
                glUniform1i(u.location, v ? static_cast<int>(v->AsFloat()) : (def ? static_cast<int>(def->x) : 0));
                break;
            case GL_SAMPLER_2D: {
                // An unset texture falls back to white, which leaves the colour it is multiplied
                // with unchanged.
                const Texture* t = v && v->texture ? v->texture : Texture::White();
                // The unit is selected before TextureId runs, so that a first upload binds on this
                // sampler's own unit.
                glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(u.unit));
                glBindTexture(GL_TEXTURE_2D, TextureId(*t));
                // A 256 by 128 texture gives (0.00390625, 0.0078125, 256, 128).
                if (u.texelSize >= 0) {
                    const float w = static_cast<float>(t->width()), h = static_cast<float>(t->height());
                    glUniform4f(u.texelSize, 1.0f / w, 1.0f / h, w, h);
                }
                break;
            }
            default:
                break;
        }
    }
}

// With no main texture set the white one multiplies the colour by one: shaders that know (Standard)
// leave the lookup out.
bool MainTextureIsWhite(const DrawBatch& b) {
    static const int id = Shader::PropertyToID("_MainTex");
    // Has to search in the same order as SetProperties. If the two disagreed, a batch with a
    // texture could get the program that doesn't sample it.
    const PropertyValue* v = b.overrides ? b.overrides->Find(id) : nullptr;
    if (!v) v = b.material->properties().Find(id);
    if (!v) v = Shader::Globals().Find(id);
    return !v || !v->texture || v->texture == Texture::White();
}

// Draws the batches in list order, for the shadow map or for the view. GL state is changed only
// when the program or the blending differs from the previous batch; per-instance and material
// values are set for each one.
void GLBackend::State::DrawList(const Engine::DrawList& list, const RenderPass& pass, bool shadowPass,
                                const std::function<void()>& beforeTransparent) {
    bool transparentStarted = false;
    // Called from three places: for an empty list, ahead of the first transparent batch, and after
    // the loop. The flag makes the hook run just once, so the sky appears even if nothing else is
    // drawn.
    auto startTransparent = [&] {
        if (transparentStarted) return;
        transparentStarted = true;
        if (beforeTransparent) beforeTransparent();
    };
    if (list.batches.empty()) {
        startTransparent();
        return;
    }
    Upload(list);
    const glm::mat4& vp = shadowPass ? pass.shadowViewProjection : pass.viewProjection;
    // The program whose pass uniforms are already set. It starts as null for each list, because
    // the matrices differ between the shadow map and the view and from camera to camera.
    const Program* current = nullptr;
    bool blending = false;
    for (const DrawBatch& b : list.batches) {
        // Blending is still off here, as only a transparent batch turns it on, so the state
        // DrawSky leaves agrees with the blending flag.
        if (b.material->renderQueue >= kTransparentQueue && !transparentStarted) {
            startTransparent();
            current = nullptr;  // the hook may have used a program and vertex array of its own
        }
        // Without shadows in the pass nothing is looked up: the map holds nothing.
        const ProgramKind kind = shadowPass                           ? ProgramKind::Caster
                                 : b.shadowed && pass.shadows ? ProgramKind::Lit
                                                              : ProgramKind::Unshadowed;
        Program* p = ProgramFor(*b.variant, kind, MainTextureIsWhite(b));
        if (!p) {
            // insert reports true only the first time a variant is added, so later batches and
            // frames skip it silently.
            if (reportedFailures.insert(b.variant).second)
                Log::Error("Renderers with shader {0} are not drawn", b.variant->shader->name());
            continue;
        }
        if (p != current) {
            glUseProgram(p->id);
            glUniformMatrix4fv(p->matrixV, 1, GL_FALSE, glm::value_ptr(pass.view));
            glUniformMatrix4fv(p->matrixVP, 1, GL_FALSE, glm::value_ptr(vp));
            glUniform3fv(p->cameraPos, 1, glm::value_ptr(pass.cameraPosition));
            glUniform3fv(p->lightDir, 1, glm::value_ptr(lighting.toLight));
            glUniform3fv(p->lightColor, 1, glm::value_ptr(lighting.lightColor));
            glUniform3fv(p->ambient, 1, glm::value_ptr(lighting.ambient));
            // The caster programs are compiled without the shadow uniforms, so there is nothing to
            // set for them.
            if (!shadowPass) {
                glUniformMatrix4fv(p->shadowMatrix, 1, GL_FALSE, glm::value_ptr(pass.shadowViewProjection));
                glUniform1f(p->shadowStrength, lighting.shadowStrength);
                glUniform1i(p->shadowsOn, pass.shadows ? 1 : 0);
            }
            current = p;
        }
        // Casters in a transparent queue still write depth in the shadow pass; with blending on,
        // depth writes would be off and they would cast no shadow.
        const bool transparent = b.material->renderQueue >= kTransparentQueue && !shadowPass;
        if (transparent != blending) {
            blending = transparent;
            if (blending) {
                glEnable(GL_BLEND);
                glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
                // Transparent surfaces are still tested against depth but don't write it, so one
                // drawn early can't hide another behind it that is drawn later.
                glDepthMask(GL_FALSE);
            } else {
                glDisable(GL_BLEND);
                glDepthMask(GL_TRUE);
            }
        }
        // gl_InstanceID starts at 0 in each draw, so the batch's place in the shared buffer has to
        // come from a uniform. With a base of 12 and a stride of 6, instance 1 starts at vector
        // 18.
        glUniform1i(p->instanceStride, b.instanceStride);
        glUniform1i(p->instanceBase, b.firstVector);
        SetProperties(*p, b);
        GpuMesh* m = Mesh(*b.mesh);
        glBindVertexArray(m->vao);
        glDrawElementsInstanced(GL_TRIANGLES, m->indexCount, GL_UNSIGNED_INT, nullptr, b.instanceCount);
    }
    // A list may end on a transparent batch. If depth writes stayed off, the next glClear would
    // leave the depth buffer as it was.
    if (blending) {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
    }
    startTransparent();
}

// The inverse view-projection takes the triangle's corners to world points on the far plane; less
// the camera position they give the view rays whose height picks the colour.
void GLBackend::State::DrawSky(const RenderPass& pass) {
    // After the opaque scene, at the far plane and depth-tested: only the pixels nothing covers
    // are shaded (the sky used to be shaded across the whole view and then drawn over).
    glUseProgram(skyProgram);
    glUniformMatrix4fv(skyInvVP, 1, GL_FALSE, glm::value_ptr(glm::inverse(pass.viewProjection)));
    glUniform3fv(skyCam, 1, glm::value_ptr(pass.cameraPosition));
    glUniform3fv(skyTop, 1, glm::value_ptr(glm::vec3(lighting.sky.skyTop)));
    glUniform3fv(skyHorizon, 1, glm::value_ptr(glm::vec3(lighting.sky.skyHorizon)));
    glUniform3fv(skyBottom, 1, glm::value_ptr(glm::vec3(lighting.sky.skyBottom)));
    glEnable(GL_DEPTH_TEST);
    // The sky's depth equals the cleared value of 1.0, so the test has to accept equality; GL_LESS
    // would reject every sky pixel.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    // The core profile needs a vertex array bound for any draw, even though this one reads no
    // attributes.
    glBindVertexArray(emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDepthMask(GL_TRUE);
}

// Makes the map the first time a pass has shadows and returns at once after that. Creating it
// leaves the window's framebuffer bound, so DrawPass binds the shadow framebuffer afterwards.
void GLBackend::State::EnsureShadowMap() {
    if (shadowFbo) return;
    glGenTextures(1, &shadowTexture);
    glBindTexture(GL_TEXTURE_2D, shadowTexture);
    // 16 bits resolve depth to a couple of millimetres over the shadow box, far finer than the bias.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, kShadowMapSize, kShadowMapSize, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
    // With the compare mode below, linear filtering blends the results of the comparisons and not
    // the depths, which softens the shadow's edge.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // sampler2DShadow needs this mode. The lookup gives 1 (lit) where the point's depth is less
    // than or equal to the stored one.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture, 0);
    // There is no colour attachment; in GL 3.3 the framebuffer would be incomplete if a colour
    // buffer were still selected for drawing or reading.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) Log::Error("The shadow map can't be created");
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

GLBackend::GLBackend() : s_(std::make_unique<State>()) {}

// Needs a current GL context, as it queries the driver and creates objects. Returns null if the
// driver is older than 3.3.
std::unique_ptr<GLBackend> GLBackend::Create() {
    // The version comes as major * 10 + minor, so 3.3 is 33 and 4.5 is 45.
    if (epoxy_gl_version() < 33) {
        Log::Error("OpenGL 3.3 is needed, the driver offers {0}.{1}", epoxy_gl_version() / 10, epoxy_gl_version() % 10);
        return nullptr;
    }
    std::unique_ptr<GLBackend> b(new GLBackend());
    g_contextAlive = true;
    State& s = *b->s_;
    glGenBuffers(1, &s.instanceBuffer);
    glGenTextures(1, &s.instanceTexture);
    glGenVertexArrays(1, &s.emptyVao);
    s.skyProgram = Link(kSkyVertex, kSkyFragment, "sky");
    s.skyInvVP = glGetUniformLocation(s.skyProgram, "u_InverseViewProjection");
    s.skyCam = glGetUniformLocation(s.skyProgram, "u_CameraPos");
    s.skyTop = glGetUniformLocation(s.skyProgram, "u_Top");
    s.skyHorizon = glGetUniformLocation(s.skyProgram, "u_Horizon");
    s.skyBottom = glGetUniformLocation(s.skyProgram, "u_Bottom");
    Log::Info("Renderer: {0} ({1})", reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
              reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    return b;
}

// Has to run while the context is still current, because it deletes GL objects. The flag is
// cleared last.
GLBackend::~GLBackend() {
    State& s = *s_;
    glDeleteBuffers(1, &s.instanceBuffer);
    glDeleteTextures(1, &s.instanceTexture);
    glDeleteVertexArrays(1, &s.emptyVao);
    if (s.skyProgram) glDeleteProgram(s.skyProgram);
    if (s.shadowFbo) glDeleteFramebuffers(1, &s.shadowFbo);
    if (s.shadowTexture) glDeleteTextures(1, &s.shadowTexture);
    // Meshes, textures and shaders keep their GPU halves; the context goes with the window, so from
    // here on their deleters leave them to the driver.
    g_contextAlive = false;
}

// Stores the screen size and lighting for the passes that follow, so it has to come before the
// first DrawPass of a frame.
void GLBackend::BeginFrame(const glm::ivec2& screen, const FrameLighting& lighting) {
    s_->screen = screen;
    s_->lighting = lighting;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, screen.x, screen.y);
    // glClear obeys the scissor box and the depth and colour masks. Anything left over from
    // earlier drawing would keep parts of the window from being cleared.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Draws one camera's view. It sets the state it depends on itself, since the previous pass or
// other drawing may have changed it.
void GLBackend::DrawPass(const RenderPass& pass) {
    State& s = *s_;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glDisable(GL_BLEND);

    // The shadow map comes first because the view's fragment stage samples it.
    if (pass.shadows) {
        s.EnsureShadowMap();
        glBindFramebuffer(GL_FRAMEBUFFER, s.shadowFbo);
        glViewport(0, 0, kShadowMapSize, kShadowMapSize);
        glDisable(GL_SCISSOR_TEST);
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_POLYGON_OFFSET_FILL);
        // Pushes the stored depths slightly away from the light, more so on slopes, so that lit
        // surfaces don't shadow themselves.
        glPolygonOffset(1.5f, 2.0f);
        // Unbind the map from its sampler unit while drawing into it.
        glActiveTexture(GL_TEXTURE0 + kShadowUnit);
        glBindTexture(GL_TEXTURE_2D, 0);
        s.DrawList(pass.shadowCasters, pass, true);
        glDisable(GL_POLYGON_OFFSET_FILL);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    // Drawing the casters changes the active unit, so it is selected again before the map is bound
    // for the view.
    glActiveTexture(GL_TEXTURE0 + kShadowUnit);
    glBindTexture(GL_TEXTURE_2D, pass.shadows ? s.shadowTexture : 0);

    const glm::ivec4 vp = pass.viewport;
    glViewport(vp.x, vp.y, vp.z, vp.w);
    // glClear ignores the viewport; without the scissor box, one camera's clear would wipe what
    // earlier cameras drew elsewhere in the window.
    glScissor(vp.x, vp.y, vp.z, vp.w);
    glEnable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    switch (pass.clearFlags) {
        case CameraClearFlags::Skybox:
            // Colour needs no clearing: the sky fills each pixel that no opaque surface covers.
            glClear(GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClearFlags::SolidColor:
            glClearColor(pass.clearColor.r, pass.clearColor.g, pass.clearColor.b, pass.clearColor.a);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClearFlags::Depth:
            glClear(GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClearFlags::Nothing:
            break;
    }
    if (pass.clearFlags == CameraClearFlags::Skybox)
        s.DrawList(pass.opaque, pass, false, [&] { s.DrawSky(pass); });
    else
        s.DrawList(pass.opaque, pass, false);
    glDisable(GL_SCISSOR_TEST);
}

void GLBackend::EndFrame() {
    // Leave the state the way overlay drawing (the UI) expects to find it.
    glBindVertexArray(0);
    glUseProgram(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // The last pass may have covered only part of the window, so the viewport goes back to the
    // full screen.
    glViewport(0, 0, s_->screen.x, s_->screen.y);
    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_CULL_FACE);
}

// Copies the window's picture into out with the top row first. If GL reports an error it returns
// false and out is left unchanged.
bool GLBackend::ReadPixels(Image& out) {
    const glm::ivec2 size = s_->screen;
    Image flipped(size.x, size.y);
    // Discards errors left by earlier calls, so the check after glReadPixels concerns this read
    // alone.
    while (glGetError() != GL_NO_ERROR) {
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Reads the back buffer, whose contents are undefined after a buffer swap, so call this before
    // the frame is presented.
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, flipped.pixels.data());
    if (glGetError() != GL_NO_ERROR) return false;
    out = Image(size.x, size.y);
    const size_t row = static_cast<size_t>(size.x) * 4;
    // GL delivers the bottom row first, so the rows are copied in reverse: at a height of 4,
    // output row 0 comes from row 3.
    for (int y = 0; y < size.y; ++y)
        std::memcpy(out.pixels.data() + static_cast<size_t>(y) * row,
                    flipped.pixels.data() + static_cast<size_t>(size.y - 1 - y) * row, row);
    for (size_t i = 3; i < out.pixels.size(); i += 4) out.pixels[i] = 255;  // the window is opaque
    return true;
}

}  // namespace Engine
