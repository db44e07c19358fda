/*
 * Draws triangle lists with OpenGL into an offscreen colour and depth target, then stretches the
 * colour onto the window. BeginFrame binds the target and paints the background, SetView applies
 * to the draws after it, and EndFrame copies and swaps. A shadow pass renders depth from the light
 * into a separate square texture, which lit draws then sample. Impl holds the GL objects along
 * with caches of textures, fixed vertex lists and uniform locations. The calls need the window's
 * GL context to be current, destruction included.
 */
#include "platform/render/GLBackend.h"

// Has to come before the GL headers, because it makes glext.h declare the newer entry points as
// plain functions.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <cmath>
#include <cstddef>
#include <map>

#include "platform/render/Window.h"

namespace render {

namespace {

// The surface shaders come in variants chosen per draw (see Variant), so the
// software rasterizer runs only the work a draw needs: LIT and SHADOW_TAPS are
// defined before the source.
const char* kVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColor;
uniform mat4 uViewProj;
uniform mat4 uModel;
uniform vec2 uUVOffset;
uniform vec2 uUVScale;
out vec2 vUV;
out vec4 vColor;
#if LIT
out vec3 vNormal;
out vec3 vWorld;
#endif
#if SHADOW_TAPS > 0
uniform mat4 uShadowMatrix;
uniform float uShadowNormalOffset;
out vec3 vShadow;
#endif
void main() {
  vec4 world = uModel * vec4(aPos, 1.0);
  vUV = aUV * uUVScale + uUVOffset;
  vColor = aColor;
#if LIT
  vWorld = world.xyz;
  vNormal = transpose(inverse(mat3(uModel))) * aNormal;
#endif
#if SHADOW_TAPS > 0
  // Looked up a little off the surface, along its normal, so a surface does not shadow itself.
  vShadow = (uShadowMatrix * vec4(world.xyz + normalize(vNormal) * uShadowNormalOffset, 1.0)).xyz * 0.5 + 0.5;
#endif
  gl_Position = uViewProj * world;
}
)";

// Soft lighting: wrapped diffuse from the key light (dimmed in its shadow), a
// sky/ground hemisphere ambient and a faint rim; far surfaces tint toward the haze.
const char* kFragment = R"(
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uTex;
uniform bool uUseTex;
uniform vec4 uColor;
#if LIT
in vec3 vNormal;
in vec3 vWorld;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uGroundAmbient;
uniform vec3 uCameraPos;
uniform vec3 uFogColor;
uniform vec3 uFog;  // start, end, amount
#endif
#if SHADOW_TAPS > 0
in vec3 vShadow;
uniform sampler2DShadow uShadowMap;
uniform float uShadowStrength;
uniform vec2 uShadowTexel;
float Lightness() {
  if (vShadow.z >= 1.0) return 1.0;
#if SHADOW_TAPS == 1
  return texture(uShadowMap, vShadow);
#else
  // Four filtered taps on a rotated grid: each is already a 2x2 comparison, so 16 texels soften the edge.
  vec2 t = uShadowTexel;
  float s = texture(uShadowMap, vShadow + vec3(-0.6 * t.x, -1.4 * t.y, 0.0));
  s += texture(uShadowMap, vShadow + vec3(1.4 * t.x, -0.6 * t.y, 0.0));
  s += texture(uShadowMap, vShadow + vec3(0.6 * t.x, 1.4 * t.y, 0.0));
  s += texture(uShadowMap, vShadow + vec3(-1.4 * t.x, 0.6 * t.y, 0.0));
  return s * 0.25;
#endif
}
#endif
out vec4 fragColor;
void main() {
  vec4 base = uColor * vColor;
  if (uUseTex) base *= texture(uTex, vUV);
#if LIT
  vec3 n = normalize(vNormal);
  float wrap = max(dot(n, -uLightDir) * 0.7 + 0.3, 0.0);
#if SHADOW_TAPS > 0
  wrap *= mix(1.0, Lightness(), uShadowStrength);
#endif
  vec3 ambient = mix(uGroundAmbient, uAmbient * 1.12, n.y * 0.5 + 0.5);
  vec3 toEye = uCameraPos - vWorld;
  float dist = length(toEye);
  float rim = pow(1.0 - max(dot(n, toEye / dist), 0.0), 3.0) * 0.18;
  base.rgb = base.rgb * (ambient * 0.9 + uLightColor * (wrap * 0.68)) + vec3(rim);
  base.rgb = mix(base.rgb, uFogColor, clamp((dist - uFog.x) / max(uFog.y - uFog.x, 1e-4), 0.0, 1.0) * uFog.z);
#endif
  if (base.a < 0.003) discard;
  fragColor = base;
}
)";

// The variants: unlit; lit without shadows; lit with one filtered shadow tap; with four.
constexpr int kVariants = 4;
// UseVariant picks from this table by index, so the order is fixed. GLSL wants the version line
// ahead of all other code, which is why it sits here in front of the defines and the shader bodies
// have none.
const char* kVariantDefines[kVariants] = {
    "#version 330 core\n#define LIT 0\n#define SHADOW_TAPS 0\n",
    "#version 330 core\n#define LIT 1\n#define SHADOW_TAPS 0\n",
    "#version 330 core\n#define LIT 1\n#define SHADOW_TAPS 1\n",
    "#version 330 core\n#define LIT 1\n#define SHADOW_TAPS 4\n",
};

// The shadow pass writes depth alone.
const char* kShadowVertex = R"(
layout(location = 0) in vec3 aPos;
uniform mat4 uLightViewProj;
uniform mat4 uModel;
void main() { gl_Position = uLightViewProj * uModel * vec4(aPos, 1.0); }
)";
// Depth is written without any help from the fragment shader, so an empty body is enough.
const char* kShadowFragment = R"(
void main() {}
)";

// GL joins the two strings, so the prefix's version line and defines come ahead of the source. On
// failure the shader is deleted and 0 returned, with up to 1023 characters of GL's log in `error`.
GLuint Compile(GLenum kind, const char* prefix, const char* src, std::string& error) {
  GLuint s = glCreateShader(kind);
  const char* parts[2] = {prefix, src};
  glShaderSource(s, 2, parts, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024];
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    error = std::string("shader does not compile: ") + log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

// Links a program from two shader sources, each after `prefix`; 0 (and `error`) on failure.
GLuint Link(const char* prefix, const char* vertex, const char* fragment, std::string& error) {
  GLuint vs = Compile(GL_VERTEX_SHADER, prefix, vertex, error);
  if (!vs) return 0;
  GLuint fs = Compile(GL_FRAGMENT_SHADER, prefix, fragment, error);
  if (!fs) {
    glDeleteShader(vs);
    return 0;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  // GL only marks an attached shader for deletion and frees it along with the program, so from
  // here on the program is the one name to keep.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[1024];
    glGetProgramInfoLog(program, sizeof log, nullptr, log);
    error = std::string("shaders do not link: ") + log;
    glDeleteProgram(program);
    return 0;
  }
  return program;
}

// A byte offset into the bound vertex buffer, as a pointer.
const void* BufferOffset(std::size_t bytes) {
  // NOLINTNEXTLINE(performance-no-int-to-ptr): GL's attribute call takes the offset as a pointer
  return reinterpret_cast<const void*>(bytes);
}

// Vertex layout of a buffer bound to the current vertex array.
void DescribeVertices() {
  // The attribute numbers match the locations in the vertex shaders. Each call also records the
  // buffer bound at that moment in the current vertex array, so both have to be bound before this
  // runs; afterwards binding the vertex array is enough to draw.
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), BufferOffset(offsetof(Vertex, position)));
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), BufferOffset(offsetof(Vertex, normal)));
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), BufferOffset(offsetof(Vertex, uv)));
  glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), BufferOffset(offsetof(Vertex, color)));
  for (GLuint i = 0; i < 4; ++i) glEnableVertexAttribArray(i);
}

}  // namespace

struct GLBackend::Impl {
  Window* window = nullptr;
  GLuint programs[kVariants] = {};
  GLuint program = 0;  // the one in use
  GLuint vao = 0, vbo = 0;
  GLuint shadowProgram = 0;
  // The view, sent to each variant when it is first used after a change.
  DrawView view;
  // Starts above the zeros in viewSent, so each variant gets its uniforms on first use even if the
  // view was never changed.
  int viewVersion = 1;
  int viewSent[kVariants] = {};
  GLuint fbo = 0, colorTex = 0, depthRb = 0;
  GLuint shadowFbo = 0, shadowTex = 0;
  int shadowSize = 0;
  GLuint white = 0;
  int width = 0, height = 0;
  bool hasFrame = false;
  // Vertex lists that never change (the built-in shapes), kept on the GPU.
  struct Stable {
    GLuint vao, vbo;
    std::size_t count;
  };
  // Keyed by the address of the list, so a list marked stable has to stay in place with the same
  // contents for as long as it is drawn.
  std::map<const std::vector<Vertex>*, Stable> stable;
  // An address alone does not identify a texture, since a new one can be allocated where an old
  // one was. Both numbers have to match for an upload to be reused.
  struct Uploaded {
    GLuint id;
    std::uint64_t uid, version;
  };
  std::map<const Texture*, Uploaded> textures;
  // A location is valid for one program only, so the program is part of the key. A name the
  // program does not use is cached as -1, which the glUniform calls silently ignore.
  std::map<std::pair<GLuint, std::string>, GLint> uniforms;

  // A uniform of the program in use (or of `prog`).
  GLint U(const char* name, GLuint prog = 0) {
    if (!prog) prog = program;
    auto key = std::make_pair(prog, std::string(name));
    auto it = uniforms.find(key);
    if (it != uniforms.end()) return it->second;
    return uniforms[key] = glGetUniformLocation(prog, name);
  }

  // Binds the vertices for drawing: a kept copy for stable lists, else streamed.
  void Bind(const DrawItem& item) {
    if (item.stableVertices) {
      auto it = stable.find(item.vertices);
      if (it == stable.end()) {
        // The zeroed count differs from the size of any list that is not empty, so the length
        // check below also does the first upload.
        Stable st{};
        glGenVertexArrays(1, &st.vao);
        glGenBuffers(1, &st.vbo);
        glBindVertexArray(st.vao);
        glBindBuffer(GL_ARRAY_BUFFER, st.vbo);
        DescribeVertices();
        it = stable.emplace(item.vertices, st).first;
      }
      glBindVertexArray(it->second.vao);
      // Sent once; again only if a list said to be stable changed its length after all.
      if (it->second.count != item.vertices->size()) {
        it->second.count = item.vertices->size();
        glBindBuffer(GL_ARRAY_BUFFER, it->second.vbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(item.vertices->size() * sizeof(Vertex)), item.vertices->data(),
                     GL_STATIC_DRAW);
      }
      return;
    }
    glBindVertexArray(vao);
    Upload(*item.vertices);
  }

  // Creates the map on first use and gives it new storage when the size changes, under the same GL
  // names. With an unchanged size it returns at once and binds nothing.
  void EnsureShadowMap(int size) {
    if (shadowFbo && size == shadowSize) return;
    if (!shadowFbo) {
      glGenFramebuffers(1, &shadowFbo);
      glGenTextures(1, &shadowTex);
    }
    shadowSize = size;
    glBindTexture(GL_TEXTURE_2D, shadowTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    // Filtered comparisons: each lookup blends the four nearest texels' answers.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // The shader reads the map through a shadow sampler, which needs this mode. With the test
    // below, a lookup gives 1 where the fragment is no farther from the light than the stored
    // depth, and 0 where something nearer covers it.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    // Beyond the map: the farthest depth, so nothing there is shadowed.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
    const float border[4] = {1, 1, 1, 1};
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
    // There is no colour attachment, and a framebuffer that still names one to draw to or read
    // from can count as incomplete.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
  }

  // Like the shadow map, the target is made once and only its storage is replaced on a resize. New
  // storage has undefined contents, which the clear in BeginFrame covers.
  void EnsureTarget(int w, int h) {
    if (fbo && w == width && h == height) return;
    if (!fbo) {
      glGenFramebuffers(1, &fbo);
      glGenTextures(1, &colorTex);
      glGenRenderbuffers(1, &depthRb);
    }
    width = w;
    height = h;
    glBindTexture(GL_TEXTURE_2D, colorTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glBindRenderbuffer(GL_RENDERBUFFER, depthRb);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTex, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthRb);
  }

  GLuint TextureId(const Texture* t) {
    // The length check keeps GL from reading past the pixels: a 64 by 64 texture needs 16384
    // bytes. An item whose texture fails it is still drawn as textured, and multiplying by white
    // leaves its colour as it is.
    if (!t || t->width <= 0 || t->pixels.size() < std::size_t(t->width) * t->height * 4) return white;
    auto it = textures.find(t);
    if (it != textures.end() && it->second.uid == t->uid && it->second.version == t->version) return it->second.id;
    // A changed texture keeps its GL name and only its contents are replaced, so no old name is
    // left behind.
    GLuint id = it != textures.end() ? it->second.id : 0;
    if (!id) glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width, t->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, t->pixels.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    const GLint wrap = t->repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    textures[t] = {id, t->uid, t->version};
    return id;
  }

  // Uses the variant a draw needs, with the current view's uniforms.
  void UseVariant(bool lit) {
    // Shadows count only once a shadow pass has made the map; until then lit draws take the
    // variant without them.
    const int taps = view.shadowTaps > 0 && shadowTex ? view.shadowTaps : 0;
    // A count above one selects the four-tap shader, so 2 taps gives index 3 just as 4 does.
    const int v = !lit ? 0 : taps == 0 ? 1 : taps == 1 ? 2 : 3;
    if (program != programs[v]) {
      program = programs[v];
      glUseProgram(program);
    }
    // GL keeps uniform values in each program, so a variant that already has this view needs
    // nothing more. Alternating lit and unlit draws then costs a program switch but no repeated
    // uploads.
    if (viewSent[v] == viewVersion) return;
    viewSent[v] = viewVersion;
    glUniformMatrix4fv(U("uViewProj"), 1, GL_FALSE, view.viewProjection.m);
    // Variant 0 declares none of the lighting uniforms and variant 1 none of the shadow ones, so
    // each stops where its own set ends.
    if (v == 0) return;
    const engine::Vec3 l = view.lightDirection.Normalized();
    glUniform3f(U("uLightDir"), l.x, l.y, l.z);
    glUniform3f(U("uLightColor"), view.lightColor.r, view.lightColor.g, view.lightColor.b);
    glUniform3f(U("uAmbient"), view.ambient.r, view.ambient.g, view.ambient.b);
    glUniform3f(U("uGroundAmbient"), view.groundAmbient.r, view.groundAmbient.g, view.groundAmbient.b);
    glUniform3f(U("uCameraPos"), view.cameraPosition.x, view.cameraPosition.y, view.cameraPosition.z);
    glUniform3f(U("uFogColor"), view.fogColor.r, view.fogColor.g, view.fogColor.b);
    // An end at or before the start turns the haze off; the shader's 1e-4 floor on the range would
    // otherwise make it a hard edge.
    glUniform3f(U("uFog"), view.fogStart, view.fogEnd, view.fogEnd > view.fogStart ? view.fogAmount : 0.0f);
    if (v == 1) return;
    glUniform1f(U("uShadowStrength"), view.shadowStrength);
    glUniformMatrix4fv(U("uShadowMatrix"), 1, GL_FALSE, view.shadowMatrix.m);
    // About one and a half texels of the map, in world units: the map spans
    // 2 / |first row| world units across, whichever way the light is turned.
    const engine::Mat4& m = view.shadowMatrix;
    const float across = std::sqrt(m.at(0, 0) * m.at(0, 0) + m.at(0, 1) * m.at(0, 1) + m.at(0, 2) * m.at(0, 2));
    // For a map 40 units across the row's length is 2 / 40 = 0.05. With 2048 texels, one covers 2
    // / 102.4, about 0.0195 units, and the offset becomes about 0.029. The small term avoids a
    // division by zero for an all-zero matrix.
    const float worldPerTexel = 2.0f / (across * float(shadowSize) + 1e-6f);
    glUniform1f(U("uShadowNormalOffset"), worldPerTexel * 1.5f);
    glUniform2f(U("uShadowTexel"), 1.0f / float(shadowSize), 1.0f / float(shadowSize));
  }

  // Each call gives the buffer new storage, so earlier draws keep the vertices they were issued
  // with while the same buffer is refilled.
  void Upload(const std::vector<Vertex>& v) {
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(Vertex)), v.data(), GL_STREAM_DRAW);
  }
};

// Returns null with `error` filled in when one of the programs fails to build. The partly built
// backend is then destroyed, which works because GL ignores deletion of the name 0. The window is
// kept by pointer and has to outlive the frames drawn to it.
std::unique_ptr<GLBackend> GLBackend::Create(Window& window, std::string& error) {
  std::unique_ptr<GLBackend> b(new GLBackend());
  b->impl_ = std::make_unique<Impl>();
  Impl& g = *b->impl_;
  g.window = &window;
  for (int v = 0; v < kVariants; ++v) {
    g.programs[v] = Link(kVariantDefines[v], kVertex, kFragment, error);
    if (!g.programs[v]) return nullptr;
    // The colour texture on unit 0, the shadow map on unit 1, for every draw.
    glUseProgram(g.programs[v]);
    glUniform1i(g.U("uTex", g.programs[v]), 0);
    // Only variants 2 and 3 have this sampler. Samplers of different types in one program may not
    // share a unit, so leaving it at the default 0 beside uTex would make draws fail.
    if (v >= 2) glUniform1i(g.U("uShadowMap", g.programs[v]), 1);
  }
  g.program = g.programs[0];
  g.shadowProgram = Link("#version 330 core\n", kShadowVertex, kShadowFragment, error);
  if (!g.shadowProgram) return nullptr;
  glGenVertexArrays(1, &g.vao);
  glGenBuffers(1, &g.vbo);
  glBindVertexArray(g.vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  DescribeVertices();
  const std::uint8_t white[4] = {255, 255, 255, 255};
  glGenTextures(1, &g.white);
  glBindTexture(GL_TEXTURE_2D, g.white);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  // The default minifying filter expects mipmaps, and with a single level the texture would count
  // as incomplete and not sample as white.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  return b;
}

GLBackend::~GLBackend() {
  if (!impl_) return;
  Impl& g = *impl_;
  for (auto& [t, u] : g.textures) glDeleteTextures(1, &u.id);
  for (auto& [v, st] : g.stable) {
    glDeleteBuffers(1, &st.vbo);
    glDeleteVertexArrays(1, &st.vao);
  }
  // The shadow map and the target are made on first use, so either may not exist here.
  if (g.shadowFbo) {
    glDeleteFramebuffers(1, &g.shadowFbo);
    glDeleteTextures(1, &g.shadowTex);
  }
  glDeleteProgram(g.shadowProgram);
  if (g.fbo) {
    glDeleteFramebuffers(1, &g.fbo);
    glDeleteTextures(1, &g.colorTex);
    glDeleteRenderbuffers(1, &g.depthRb);
  }
  glDeleteTextures(1, &g.white);
  glDeleteBuffers(1, &g.vbo);
  glDeleteVertexArrays(1, &g.vao);
  for (GLuint p : g.programs) glDeleteProgram(p);
}

void GLBackend::BeginFrame(int width, int height, engine::Color top, engine::Color bottom) {
  Impl& g = *impl_;
  g.EnsureTarget(width, height);
  glBindFramebuffer(GL_FRAMEBUFFER, g.fbo);
  glViewport(0, 0, width, height);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glClearColor(bottom.r, bottom.g, bottom.b, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // UseVariant skips the switch when the `program` field already matches, so the field and GL have
  // to agree. Create leaves the last variant bound while the field names the first, and this call
  // brings them together.
  glUseProgram(g.program);
  glBindVertexArray(g.vao);
  // A flat background is the clear colour alone; a gradient is a full-screen
  // quad coloured bottom to top.
  if (top.r == bottom.r && top.g == bottom.g && top.b == bottom.b) return;
  std::vector<Vertex> quad;
  const engine::Vec3 n{0, 0, 1};
  Vertex a{{-1, -1, 0}, n, {}, bottom}, b{{1, -1, 0}, n, {}, bottom}, c{{1, 1, 0}, n, {}, top},
      d{{-1, 1, 0}, n, {}, top};
  quad = {a, b, c, a, c, d};
  // The corners are already in clip space, from -1 to 1, so the quad is drawn with a default view.
  // That replaces the current view, so the scene's own has to be set after BeginFrame.
  DrawView identity;
  SetView(identity);
  DrawItem item;
  item.vertices = &quad;
  // Unlit items write no depth, so the quad at depth 0 cannot hide the scene drawn after it.
  item.lit = false;
  item.depthTest = false;
  Draw(item);
}

void GLBackend::SetView(const DrawView& view) {
  Impl& g = *impl_;
  g.view = view;
  ++g.viewVersion;
  // The texture exists only after a first shadow pass, so that pass goes before the view that uses
  // it. Unit 0 is made active again because the Ensure functions bind to whichever unit is
  // current.
  if (view.shadowTaps > 0 && g.shadowTex) {
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, g.shadowTex);
    glActiveTexture(GL_TEXTURE0);
  }
}

// A size of zero or less returns false before any GL state is touched. After true, the casters are
// drawn and EndShadowPass has to follow, or later draws would still land in the map.
bool GLBackend::BeginShadowPass(const ShadowPass& pass) {
  Impl& g = *impl_;
  if (pass.size <= 0) return false;
  g.EnsureShadowMap(pass.size);
  // Bound here as well, since EnsureShadowMap returns early without binding when the size has not
  // changed.
  glBindFramebuffer(GL_FRAMEBUFFER, g.shadowFbo);
  glViewport(0, 0, pass.size, pass.size);
  // An earlier unlit draw leaves depth writes off, and that would block the clear below as well as
  // the casters.
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  // Pushes stored depths back a little with the surface's slope: no acne on lit faces.
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.5f, 3.0f);
  glUseProgram(g.shadowProgram);
  glUniformMatrix4fv(g.U("uLightViewProj", g.shadowProgram), 1, GL_FALSE, pass.lightViewProjection.m);
  return true;
}

// Shares Bind with Draw, so a stable shape is uploaded once for both passes. It sets only the
// model matrix and relies on BeginShadowPass for the program and the light's matrix.
void GLBackend::DrawShadowCaster(const DrawItem& item) {
  Impl& g = *impl_;
  if (!item.vertices || item.vertices->empty()) return;
  g.Bind(item);
  glUniformMatrix4fv(g.U("uModel", g.shadowProgram), 1, GL_FALSE, item.model.m);
  glDrawArrays(GL_TRIANGLES, 0, GLsizei(item.vertices->size()));
}

// Returns to the target and size of the latest BeginFrame. The depth test is left on, since Draw
// sets it for each item.
void GLBackend::EndShadowPass() {
  Impl& g = *impl_;
  glDisable(GL_POLYGON_OFFSET_FILL);
  glEnable(GL_BLEND);
  glBindFramebuffer(GL_FRAMEBUFFER, g.fbo);
  glViewport(0, 0, g.width, g.height);
  // Makes GL agree with the `program` field again, which the shadow program bypassed.
  glUseProgram(g.program);
}

void GLBackend::Draw(const DrawItem& item) {
  Impl& g = *impl_;
  if (!item.vertices || item.vertices->empty()) return;
  g.Bind(item);
  // Comes before the uniforms below, because both U and the glUniform calls work on the program in
  // use.
  g.UseVariant(item.lit);
  glUniformMatrix4fv(g.U("uModel"), 1, GL_FALSE, item.model.m);
  glUniform4f(g.U("uColor"), item.color.r, item.color.g, item.color.b, item.color.a);
  glUniform2f(g.U("uUVOffset"), item.uvOffset.x, item.uvOffset.y);
  glUniform2f(g.U("uUVScale"), item.uvScale.x, item.uvScale.y);
  glUniform1i(g.U("uUseTex"), item.texture ? 1 : 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, g.TextureId(item.texture));
  if (item.depthTest) glEnable(GL_DEPTH_TEST);
  else glDisable(GL_DEPTH_TEST);
  // Lit surfaces are solid and write depth; glows, lines and sprites blend over them.
  glDepthMask(item.lit ? GL_TRUE : GL_FALSE);
  // An additive item adds its colour times its alpha and leaves what is behind at full strength;
  // the others dim it by one minus their alpha.
  glBlendFunc(GL_SRC_ALPHA, item.additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
  glDrawArrays(GL_TRIANGLES, 0, GLsizei(item.vertices->size()));
}

void GLBackend::EndFrame() {
  Impl& g = *impl_;
  // The last item may have turned depth writes off, and the next BeginFrame could then not clear
  // the depth buffer.
  glDepthMask(GL_TRUE);
  int ww = g.window->width(), wh = g.window->height();
  glBindFramebuffer(GL_READ_FRAMEBUFFER, g.fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  // The linear filter smooths the picture when the window and the target differ in size. GL allows
  // it for colour only, and only colour is copied.
  glBlitFramebuffer(0, 0, g.width, g.height, 0, 0, ww, wh, GL_COLOR_BUFFER_BIT, GL_LINEAR);
  glBindFramebuffer(GL_FRAMEBUFFER, g.fbo);
  g.hasFrame = true;
  g.window->Swap();
}

// Reads the offscreen target rather than the window, so the picture has the frame's own size and
// is still there after the swap. Before the first EndFrame it returns false and leaves the outputs
// alone.
bool GLBackend::ReadPixels(int& width, int& height, std::vector<std::uint8_t>& rgba) {
  Impl& g = *impl_;
  if (!g.hasFrame) return false;
  width = g.width;
  height = g.height;
  std::vector<std::uint8_t> raw(std::size_t(width) * height * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, g.fbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  // GL rows run bottom to top; images top to bottom. The picture is opaque.
  rgba.resize(raw.size());
  const std::size_t row = std::size_t(width) * 4;
  // With a height of 3, image rows 0, 1 and 2 come from GL rows 2, 1 and 0.
  for (int y = 0; y < height; ++y)
    std::copy_n(&raw[std::size_t(height - 1 - y) * row], row, &rgba[std::size_t(y) * row]);
  // Blending changes the target's alpha too: an item of alpha 0.5 over an opaque pixel leaves 0.5
  // * 0.5 + 1 * 0.5 = 0.75.
  for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  return true;
}

}  // namespace render
