#include "platform/render/GLBackend.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstddef>
#include <map>

#include "platform/render/Window.h"

namespace render {

namespace {

const char* kVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColor;
uniform mat4 uViewProj;
uniform mat4 uModel;
uniform vec2 uUVOffset;
uniform vec2 uUVScale;
out vec3 vNormal;
out vec2 vUV;
out vec4 vColor;
out vec3 vWorld;
void main() {
  vec4 world = uModel * vec4(aPos, 1.0);
  vWorld = world.xyz;
  vNormal = transpose(inverse(mat3(uModel))) * aNormal;
  vUV = aUV * uUVScale + uUVOffset;
  vColor = aColor;
  gl_Position = uViewProj * world;
}
)";

// Soft lighting: wrapped diffuse from the light, a sky/ground ambient and a faint rim.
const char* kFragment = R"(#version 330 core
in vec3 vNormal;
in vec2 vUV;
in vec4 vColor;
in vec3 vWorld;
uniform sampler2D uTex;
uniform bool uUseTex;
uniform bool uLit;
uniform vec4 uColor;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uCameraPos;
out vec4 fragColor;
void main() {
  vec4 base = uColor * vColor;
  if (uUseTex) base *= texture(uTex, vUV);
  if (uLit) {
    vec3 n = normalize(vNormal);
    float wrap = max(dot(n, -normalize(uLightDir)) * 0.7 + 0.3, 0.0);
    vec3 ambient = mix(uAmbient * 0.75, uAmbient * 1.15, n.y * 0.5 + 0.5);
    vec3 v = normalize(uCameraPos - vWorld);
    float rim = pow(1.0 - max(dot(n, v), 0.0), 3.0) * 0.18;
    base.rgb = base.rgb * (ambient * 0.9 + uLightColor * wrap * 0.68) + vec3(rim);
  }
  if (base.a < 0.003) discard;
  fragColor = base;
}
)";

GLuint Compile(GLenum kind, const char* src, std::string& error) {
  GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &src, nullptr);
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

}  // namespace

struct GLBackend::Impl {
  Window* window = nullptr;
  GLuint program = 0, vao = 0, vbo = 0;
  GLuint fbo = 0, colorTex = 0, depthRb = 0;
  GLuint white = 0;
  int width = 0, height = 0;
  bool hasFrame = false;
  struct Uploaded {
    GLuint id;
    std::uint64_t uid, version;
  };
  std::map<const Texture*, Uploaded> textures;
  std::map<std::string, GLint> uniforms;

  GLint U(const char* name) {
    auto it = uniforms.find(name);
    if (it != uniforms.end()) return it->second;
    return uniforms[name] = glGetUniformLocation(program, name);
  }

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
    if (!t || t->width <= 0 || t->pixels.size() < std::size_t(t->width) * t->height * 4) return white;
    auto it = textures.find(t);
    if (it != textures.end() && it->second.uid == t->uid && it->second.version == t->version) return it->second.id;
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

  void Upload(const std::vector<Vertex>& v) {
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(Vertex)), v.data(), GL_STREAM_DRAW);
  }
};

std::unique_ptr<GLBackend> GLBackend::Create(Window& window, std::string& error) {
  std::unique_ptr<GLBackend> b(new GLBackend());
  b->impl_ = std::make_unique<Impl>();
  Impl& g = *b->impl_;
  g.window = &window;
  GLuint vs = Compile(GL_VERTEX_SHADER, kVertex, error);
  if (!vs) return nullptr;
  GLuint fs = Compile(GL_FRAGMENT_SHADER, kFragment, error);
  if (!fs) return nullptr;
  g.program = glCreateProgram();
  glAttachShader(g.program, vs);
  glAttachShader(g.program, fs);
  glLinkProgram(g.program);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(g.program, GL_LINK_STATUS, &ok);
  if (!ok) {
    error = "shaders do not link";
    return nullptr;
  }
  glGenVertexArrays(1, &g.vao);
  glGenBuffers(1, &g.vbo);
  glBindVertexArray(g.vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, position));
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, normal));
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, uv));
  glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, color));
  for (GLuint i = 0; i < 4; ++i) glEnableVertexAttribArray(i);
  const std::uint8_t white[4] = {255, 255, 255, 255};
  glGenTextures(1, &g.white);
  glBindTexture(GL_TEXTURE_2D, g.white);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  return b;
}

GLBackend::~GLBackend() {
  if (!impl_) return;
  Impl& g = *impl_;
  for (auto& [t, u] : g.textures) glDeleteTextures(1, &u.id);
  if (g.fbo) {
    glDeleteFramebuffers(1, &g.fbo);
    glDeleteTextures(1, &g.colorTex);
    glDeleteRenderbuffers(1, &g.depthRb);
  }
  glDeleteTextures(1, &g.white);
  glDeleteBuffers(1, &g.vbo);
  glDeleteVertexArrays(1, &g.vao);
  glDeleteProgram(g.program);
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
  glUseProgram(g.program);
  glBindVertexArray(g.vao);
  // The background: a full-screen quad coloured bottom to top.
  std::vector<Vertex> quad;
  const engine::Vec3 n{0, 0, 1};
  Vertex a{{-1, -1, 0}, n, {}, bottom}, b{{1, -1, 0}, n, {}, bottom}, c{{1, 1, 0}, n, {}, top}, d{{-1, 1, 0}, n, {}, top};
  quad = {a, b, c, a, c, d};
  DrawView identity;
  SetView(identity);
  DrawItem item;
  item.vertices = &quad;
  item.lit = false;
  item.depthTest = false;
  Draw(item);
}

void GLBackend::SetView(const DrawView& view) {
  Impl& g = *impl_;
  glUniformMatrix4fv(g.U("uViewProj"), 1, GL_FALSE, view.viewProjection.m);
  const engine::Vec3 l = view.lightDirection.Normalized();
  glUniform3f(g.U("uLightDir"), l.x, l.y, l.z);
  glUniform3f(g.U("uLightColor"), view.lightColor.r, view.lightColor.g, view.lightColor.b);
  glUniform3f(g.U("uAmbient"), view.ambient.r, view.ambient.g, view.ambient.b);
  glUniform3f(g.U("uCameraPos"), view.cameraPosition.x, view.cameraPosition.y, view.cameraPosition.z);
}

void GLBackend::Draw(const DrawItem& item) {
  Impl& g = *impl_;
  if (!item.vertices || item.vertices->empty()) return;
  g.Upload(*item.vertices);
  glUniformMatrix4fv(g.U("uModel"), 1, GL_FALSE, item.model.m);
  glUniform4f(g.U("uColor"), item.color.r, item.color.g, item.color.b, item.color.a);
  glUniform2f(g.U("uUVOffset"), item.uvOffset.x, item.uvOffset.y);
  glUniform2f(g.U("uUVScale"), item.uvScale.x, item.uvScale.y);
  glUniform1i(g.U("uLit"), item.lit ? 1 : 0);
  glUniform1i(g.U("uUseTex"), item.texture ? 1 : 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, g.TextureId(item.texture));
  glUniform1i(g.U("uTex"), 0);
  if (item.depthTest) glEnable(GL_DEPTH_TEST); else glDisable(GL_DEPTH_TEST);
  // Lit surfaces are solid and write depth; glows, lines and sprites blend over them.
  glDepthMask(item.lit ? GL_TRUE : GL_FALSE);
  glBlendFunc(GL_SRC_ALPHA, item.additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
  glDrawArrays(GL_TRIANGLES, 0, GLsizei(item.vertices->size()));
}

void GLBackend::EndFrame() {
  Impl& g = *impl_;
  glDepthMask(GL_TRUE);
  int ww = g.window->width(), wh = g.window->height();
  glBindFramebuffer(GL_READ_FRAMEBUFFER, g.fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, g.width, g.height, 0, 0, ww, wh, GL_COLOR_BUFFER_BIT, GL_LINEAR);
  glBindFramebuffer(GL_FRAMEBUFFER, g.fbo);
  g.hasFrame = true;
  g.window->Swap();
}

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
  for (int y = 0; y < height; ++y) std::copy_n(&raw[std::size_t(height - 1 - y) * row], row, &rgba[std::size_t(y) * row]);
  for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  return true;
}

}  // namespace render
