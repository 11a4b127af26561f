#include "scene_renderer.h"

#include "gl_util.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <numeric>

namespace engine::gfx {

namespace {

// Meshes are flat-shaded (each face has its own vertices), so lighting per
// vertex is lighting per face, and the lit colour reaches the pixels as it is
// (flat), with nothing to interpolate.
// The fog goes by each pixel's own distance from the camera: a road piece's
// corners can all be 50 away from a camera standing on its middle.
const char* kVertexShader = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aUV;
layout(location = 4) in float aGlow;
layout(location = 5) in vec4 iModel0;
layout(location = 6) in vec4 iModel1;
layout(location = 7) in vec4 iModel2;
layout(location = 8) in vec4 iModel3;
layout(location = 9) in vec4 iColor;
layout(location = 10) in vec4 iEmissive;
uniform mat4 uViewProj;
uniform vec3 uCamera;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
#ifdef TEXTURED
flat out vec4 vColor;
flat out vec3 vLight;
flat out vec3 vEmissive;
out vec2 vUV;
#else
flat out vec4 vLit;
#endif
out vec3 vFromCamera;
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vec4 world = model * vec4(aPos, 1.0);
    // Normals through a scaled model matrix: divide by the scale twice over,
    // which is the inverse transpose for a rotation times a scale.
    vec3 s = vec3(dot(iModel0.xyz, iModel0.xyz), dot(iModel1.xyz, iModel1.xyz), dot(iModel2.xyz, iModel2.xyz));
    vec3 n = normalize(mat3(model) * (aNormal / max(s, vec3(1e-8))));
    vec3 light = uAmbient + uLightColor * max(dot(n, -uLightDir), 0.0);
    vec4 color = aColor * iColor;
    vec3 emissive = iEmissive.rgb + aColor.rgb * aGlow;
#ifdef TEXTURED
    vColor = color;
    vLight = light;
    vEmissive = emissive;
    vUV = aUV;
#else
    vLit = vec4(color.rgb * light + emissive, color.a);
#endif
    vFromCamera = world.xyz - uCamera;
    gl_Position = uViewProj * world;
}
)";

// Both shaders are compiled twice: with TEXTURED for renderers that name a
// texture, and without, where each pixel only adds the fog.
const char* kFragmentShader = R"(
#ifdef TEXTURED
flat in vec4 vColor;
flat in vec3 vLight;
flat in vec3 vEmissive;
in vec2 vUV;
uniform sampler2D uTex;
#else
flat in vec4 vLit;
#endif
in vec3 vFromCamera;
uniform vec3 uFogColor;
uniform vec2 uFog;
out vec4 fragColor;
void main() {
#ifdef TEXTURED
    vec4 albedo = vColor * texture(uTex, vUV);
    vec4 lit = vec4(albedo.rgb * vLight + vEmissive, albedo.a);
#else
    vec4 lit = vLit;
#endif
    float fog = clamp((length(vFromCamera) - uFog.x) * uFog.y, 0.0, 1.0);
    fragColor = vec4(mix(lit.rgb, uFogColor, fog), lit.a);
}
)";

constexpr uint64_t kDepthSteps = 0xFFFF;
constexpr int kMaxParticles = 1024;
// A software rasteriser sets the triangles up on this thread and fills no
// pixel until it is flushed: it is handed the first quarter or so of the
// opaque draws (the scenery, which covers most of the pixels) on its own, so
// its threads fill it while the rest is set up. Once only: a second hand-over
// makes the next draw wait for the rasteriser to give back its first batch.
constexpr int kFlushPart = 4;
constexpr int kMinFlushTriangles = 1000;

void SetPlane(float (&p)[4], float a, float b, float c, float d) {
    float len = std::sqrt(a * a + b * b + c * c);
    if (len < 1e-12f) len = 1;
    p[0] = a / len, p[1] = b / len, p[2] = c / len, p[3] = d / len;
}

bool IsSoftwareRasteriser() {
    const char* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (!name) return false;
    for (const char* soft : {"llvmpipe", "softpipe", "SwiftShader"})
        if (std::strstr(name, soft)) return true;
    return false;
}

}  // namespace

void SceneRenderer::Create(const ContentLibrary& content, bool gles) {
    gles_ = gles;
    software_ = IsSoftwareRasteriser();
    baseInstance_ = !gles && (epoxy_gl_version() >= 42 || epoxy_has_gl_extension("GL_ARB_base_instance"));

    glGenBuffers(1, &instanceBuffer_);
    meshes_.resize(static_cast<size_t>(content.MeshCount()));
    for (int id = 0; id < content.MeshCount(); ++id) CreateMesh(content, id, meshes_[static_cast<size_t>(id)]);

    // Opaque groups go biggest mesh first: the scenery covers most of the
    // pixels and hides much of what comes after it.
    drawOrder_.resize(meshes_.size());
    std::iota(drawOrder_.begin(), drawOrder_.end(), 0);
    std::stable_sort(drawOrder_.begin(), drawOrder_.end(), [&](int a, int b) {
        return Dot(meshes_[static_cast<size_t>(a)].halfSize, meshes_[static_cast<size_t>(a)].halfSize) >
               Dot(meshes_[static_cast<size_t>(b)].halfSize, meshes_[static_cast<size_t>(b)].halfSize);
    });
    for (size_t place = 0; place < drawOrder_.size(); ++place)
        meshes_[static_cast<size_t>(drawOrder_[place])].place = static_cast<uint32_t>(place);
    boxMesh_ = content.FindMesh("box");
    particles_.reserve(kMaxParticles);
    instances_.reserve(1024);
    sorted_.reserve(1024);
    items_.reserve(1024);
}

// The plain and the textured program, with their uniforms' locations.
bool SceneRenderer::CompilePrograms(std::string& error) {
    if (programsReady_) return true;
    for (int textured = 0; textured < 2; ++textured) {
        Program& p = programs_[textured];
        p.id = CreateProgram(gles_, kVertexShader, kFragmentShader, error, textured ? "#define TEXTURED\n" : "");
        if (!p.id) {
            for (Program& made : programs_) {
                if (made.id) glDeleteProgram(made.id);
                made = {};
            }
            return false;
        }
        p.viewProj = glGetUniformLocation(p.id, "uViewProj");
        p.camera = glGetUniformLocation(p.id, "uCamera");
        p.lightDir = glGetUniformLocation(p.id, "uLightDir");
        p.lightColor = glGetUniformLocation(p.id, "uLightColor");
        p.ambient = glGetUniformLocation(p.id, "uAmbient");
        p.fogColor = glGetUniformLocation(p.id, "uFogColor");
        p.fog = glGetUniformLocation(p.id, "uFog");
        glUseProgram(p.id);
        if (textured) glUniform1i(glGetUniformLocation(p.id, "uTex"), 0);
    }
    programsReady_ = true;
    return true;
}

// Mesh `id`'s buffers, its vertex layout and the bounds it is culled by.
void SceneRenderer::CreateMesh(const ContentLibrary& content, int id, GpuMesh& m) {
    const MeshData& data = content.Mesh(id);
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glGenBuffers(1, &m.ibo);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                 data.vertices.data(), GL_STATIC_DRAW);
    const GLsizei stride = sizeof(MeshVertex);
    auto attribute = [&](GLuint location, GLint size, size_t offset) {
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(location, size, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset));
    };
    attribute(0, 3, offsetof(MeshVertex, position));
    attribute(1, 3, offsetof(MeshVertex, normal));
    attribute(2, 4, offsetof(MeshVertex, color));
    attribute(3, 2, offsetof(MeshVertex, uv));
    attribute(4, 1, offsetof(MeshVertex, glow));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint32_t)),
                 data.indices.data(), GL_STATIC_DRAW);
    // The per-instance attributes: where draws can start at an instance,
    // once and for all at the start of the instance buffer; else (GLES 3.0)
    // at each group's slice of it when the group is drawn.
    for (GLuint loc = 5; loc <= 10; ++loc) {
        glEnableVertexAttribArray(loc);
        glVertexAttribDivisor(loc, 1);
    }
    if (baseInstance_) PointInstanceAttributes(0);
    glBindVertexArray(0);
    m.indexCount = static_cast<GLsizei>(data.indices.size());
    Vec3 lo = data.boundsMin, hi = data.boundsMax;
    m.nearDistance = data.nearDistance;
    if (!data.farMesh.empty()) {
        m.far = content.FindMesh(data.farMesh);
        m.farDistance = data.farDistance;
    }
    if (m.far >= 0) {  // culled by these bounds whichever of the two is drawn
        const MeshData& far = content.Mesh(m.far);
        lo = {std::min(lo.x, far.boundsMin.x), std::min(lo.y, far.boundsMin.y), std::min(lo.z, far.boundsMin.z)};
        hi = {std::max(hi.x, far.boundsMax.x), std::max(hi.y, far.boundsMax.y), std::max(hi.z, far.boundsMax.z)};
    }
    m.centre = (lo + hi) * 0.5f;
    m.halfSize = (hi - lo) * 0.5f;

}

void SceneRenderer::Destroy() {
    for (GpuMesh& m : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    meshes_.clear();
    drawOrder_.clear();
    if (instanceBuffer_) glDeleteBuffers(1, &instanceBuffer_);
    instanceBuffer_ = 0;
    for (Program& p : programs_) {
        if (p.id) glDeleteProgram(p.id);
        p = {};
    }
    programsReady_ = false;
}

void SceneRenderer::AddInstance(int mesh, int texture, const Mat4& model, Color color, Vec3 emissive, Vec3 eye,
                                float reach, RenderStats& stats) {
    const GpuMesh& m = meshes_[static_cast<size_t>(mesh)];
    const Vec3 c{model.m[0] * m.centre.x + model.m[4] * m.centre.y + model.m[8] * m.centre.z + model.m[12],
                 model.m[1] * m.centre.x + model.m[5] * m.centre.y + model.m[9] * m.centre.z + model.m[13],
                 model.m[2] * m.centre.x + model.m[6] * m.centre.y + model.m[10] * m.centre.z + model.m[14]};
    // The bounds as a box turned with the object: long road pieces behind the
    // camera are left out, where a bounding sphere would still touch the
    // view, and so are those whose nearest point lies past the fog's end,
    // though their sea reaches far to the sides, or nearer than the mesh's
    // near distance.
    const Vec3 toCentre = c - eye;
    const float halfSize[3] = {m.halfSize.x, m.halfSize.y, m.halfSize.z};
    Vec3 axes[3];  // from the centre to the middle of a face, one per pair of faces
    float nearest2 = 0;
    for (int i = 0; i < 3; ++i) {
        const Vec3 column{model.m[4 * i], model.m[4 * i + 1], model.m[4 * i + 2]};
        axes[i] = column * halfSize[i];
        const float length = Length(column);
        if (length < 1e-12f) continue;
        const float outside = std::fabs(Dot(toCentre, column)) / length - length * halfSize[i];
        if (outside > 0) nearest2 += outside * outside;
    }
    bool outside = nearest2 > reach * reach || nearest2 < m.nearDistance * m.nearDistance;
    for (const auto& p : planes_) {
        if (outside) break;
        const Vec3 n{p[0], p[1], p[2]};
        const float extent = std::fabs(Dot(n, axes[0])) + std::fabs(Dot(n, axes[1])) + std::fabs(Dot(n, axes[2]));
        outside = Dot(n, c) + p[3] < -extent;
    }
    if (outside) {
        ++stats.culled;
        return;
    }
    if (m.far >= 0 && nearest2 > m.farDistance * m.farDistance) mesh = m.far;
    Instance inst;
    std::copy(model.m, model.m + 16, inst.model);
    inst.color[0] = color.r, inst.color[1] = color.g, inst.color[2] = color.b, inst.color[3] = color.a;
    inst.emissive[0] = emissive.x, inst.emissive[1] = emissive.y, inst.emissive[2] = emissive.z, inst.emissive[3] = 0;
    // Within a group, opaque instances go nearest first so hidden pixels
    // fail the depth test before they are shaded; see-through ones farthest first.
    const bool transparent = color.a < 0.999f;
    uint64_t depth = static_cast<uint64_t>(Clamp01(Length(toCentre) / std::max(reach, 1.0f)) * kDepthSteps);
    if (transparent) depth = kDepthSteps - depth;
    const uint64_t place = meshes_[static_cast<size_t>(mesh)].place;
    uint64_t key = (place << kMeshShift) | (static_cast<uint64_t>(texture + 1) << kTextureShift) | depth;
    if (transparent) key |= kTransparentBit;
    items_.push_back({key, static_cast<uint32_t>(instances_.size())});
    instances_.push_back(inst);
}

void SceneRenderer::StepParticles(const SceneView& view, float dt) {
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    for (const ParticleEmitter* e : view.emitters) {
        if (!e->emitting) continue;
        float& carry = emitterCarry_[e];
        carry += (e->emissionRate > 0 ? e->emissionRate : 60) * dt;
        const Object& o = e->GetObject();
        Vec3 at = o.Position(), forward = o.Forward();
        for (; carry >= 1; carry -= 1) {
            if (particles_.size() >= kMaxParticles) continue;
            Particle p;
            p.position = at;
            p.velocity = forward * (2.5f + unit(random_)) + Vec3{unit(random_), unit(random_) + 0.8f, unit(random_)} * 0.6f;
            p.color = e->startColor;
            p.life = 0.45f + 0.15f * unit(random_);
            p.size = 0.14f;
            particles_.push_back(p);
        }
    }
    if (emitterCarry_.size() > 2 * view.emitters.size() + 64) emitterCarry_.clear();
    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.age += dt;
        if (p.age >= p.life) {
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        p.position += p.velocity * dt;
        p.velocity *= std::max(0.0f, 1 - 2 * dt);
        ++i;
    }
}

void SceneRenderer::PointInstanceAttributes(size_t first) {
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    const size_t base = first * sizeof(Instance);
    const GLsizei stride = sizeof(Instance);
    for (GLuint c = 0; c < 4; ++c)
        glVertexAttribPointer(5 + c, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(base + offsetof(Instance, model) + c * 16));
    glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + offsetof(Instance, color)));
    glVertexAttribPointer(10, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + offsetof(Instance, emissive)));
}

void SceneRenderer::DrawItems(size_t begin, size_t end, GpuTextures& textures, const ContentLibrary& content,
                              int flushAfter, RenderStats& stats) {
    GLuint currentProgram = 0;
    int drawn = 0;
    for (size_t i = begin; i < end;) {
        size_t j = i;
        const uint64_t group = items_[i].key >> kTextureShift;
        while (j < end && items_[j].key >> kTextureShift == group) ++j;
        const int mesh = MeshOf(items_[i]);
        const int texture = static_cast<int>((items_[i].key >> kTextureShift) & 0xFFFFF) - 1;
        const GLuint program = programs_[texture >= 0 ? 1 : 0].id;
        if (program != currentProgram) glUseProgram(currentProgram = program);
        const GpuMesh& m = meshes_[static_cast<size_t>(mesh)];
        glBindVertexArray(m.vao);
        if (texture >= 0) glBindTexture(GL_TEXTURE_2D, textures.Get(content, texture));
        const GLsizei count = static_cast<GLsizei>(j - i);
        if (baseInstance_) {
            glDrawElementsInstancedBaseInstance(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr, count,
                                                static_cast<GLuint>(i));
        } else {
            PointInstanceAttributes(i);
            glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr, count);
        }
        ++stats.drawCalls;
        const int triangles = m.indexCount / 3 * static_cast<int>(j - i);
        stats.triangles += triangles;
        if (flushAfter > 0 && drawn < flushAfter && drawn + triangles >= flushAfter) glFlush();
        drawn += triangles;
        i = j;
    }
}

void SceneRenderer::Draw(const SceneView& view, const ContentLibrary& content, GpuTextures& textures, float dt,
                         PixelArea area, RenderStats& stats) {
    const Camera* camera = view.camera;
    Color background = camera ? camera->background : Color{0, 0, 0, 1};
    const int width = area.width, height = area.height;
    glViewport(area.x, area.y, width, height);
    // A clear ignores the viewport: the scissor keeps it to the area.
    glEnable(GL_SCISSOR_TEST);
    glScissor(area.x, area.y, width, height);
    glDepthMask(GL_TRUE);
    glClearColor(background.r, background.g, background.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    StepParticles(view, dt);
    if (!camera || width <= 0 || height <= 0 || !programsReady_) return;

    const Object& eye = camera->GetObject();
    const Vec3 eyePosition = eye.Position();
    const Mat4 viewProj =
        Multiply(Perspective(camera->fieldOfView, static_cast<float>(width) / height, camera->nearClip, camera->farClip),
                 ViewFromCamera(eyePosition, eye.Rotation()));
    auto row = [&](int r, int c) { return viewProj.At(r, c); };
    for (int k = 0; k < 3; ++k) {
        SetPlane(planes_[2 * k], row(3, 0) + row(k, 0), row(3, 1) + row(k, 1), row(3, 2) + row(k, 2), row(3, 3) + row(k, 3));
        SetPlane(planes_[2 * k + 1], row(3, 0) - row(k, 0), row(3, 1) - row(k, 1), row(3, 2) - row(k, 2),
                 row(3, 3) - row(k, 3));
    }

    // Past the fog's end everything is fog colour: such meshes are left out,
    // as if the far plane stood there.
    const Environment& env = view.environment ? *view.environment : defaultEnvironment_;
    const float reach = env.fogEnd > env.fogStart ? std::min(camera->farClip, env.fogEnd) : camera->farClip;
    instances_.clear();
    items_.clear();
    for (const MeshRenderer* r : view.meshes) {
        int mesh = meshNames_.Resolve(r, r->mesh, "mesh", [&](const std::string& n) { return content.FindMesh(n); });
        if (mesh < 0) mesh = boxMesh_;
        if (mesh < 0) continue;
        int texture =
            textureNames_.Resolve(r, r->texture, "texture", [&](const std::string& n) { return content.FindTexture(n); });
        const Object& o = r->GetObject();
        Vec3 emissive = Vec3{r->emissive.r, r->emissive.g, r->emissive.b} * r->emissiveIntensity;
        AddInstance(mesh, texture, FromPose(o.Position(), o.Rotation(), o.LossyScale()), r->color, emissive, eyePosition,
                    reach, stats);
    }
    meshNames_.Trim(view.meshes.size());
    textureNames_.Trim(view.meshes.size());
    if (boxMesh_ >= 0)
        for (const Particle& p : particles_) {
            float k = 1 - p.age / p.life;
            float size = p.size * (0.4f + 0.6f * k);
            Color c{p.color.r, p.color.g, p.color.b, p.color.a * k * 0.9f};
            Vec3 glow = Vec3{p.color.r, p.color.g, p.color.b} * 0.6f;
            AddInstance(boxMesh_, -1, FromPose(p.position, {}, {size, size, size}), c, glow, eyePosition, reach, stats);
        }
    std::sort(items_.begin(), items_.end());
    sorted_.clear();
    for (const Item& item : items_) sorted_.push_back(instances_[item.index]);
    stats.instances = static_cast<int>(sorted_.size());
    if (sorted_.empty()) return;

    // The light: the first active one, else a gentle one from above.
    Vec3 lightDir = Normalize(Vec3{0.3f, -1, 0.5f});
    Vec3 lightColor{0.8f, 0.8f, 0.8f};
    if (view.light) {
        lightDir = Normalize(view.light->GetObject().Forward());
        const Color& c = view.light->color;
        lightColor = Vec3{c.r, c.g, c.b} * view.light->intensity;
    }
    for (const Program& p : programs_) {
        glUseProgram(p.id);
        glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, viewProj.m);
        glUniform3f(p.camera, eyePosition.x, eyePosition.y, eyePosition.z);
        glUniform3f(p.lightDir, lightDir.x, lightDir.y, lightDir.z);
        glUniform3f(p.lightColor, lightColor.x, lightColor.y, lightColor.z);
        glUniform3f(p.ambient, env.ambient.r, env.ambient.g, env.ambient.b);
        glUniform3f(p.fogColor, env.fogColor.r, env.fogColor.g, env.fogColor.b);
        glUniform2f(p.fog, env.fogStart, 1 / std::max(env.fogEnd - env.fogStart, 1e-3f));
    }

    ReserveBuffer(GL_ARRAY_BUFFER, instanceBuffer_, sorted_.size() * sizeof(Instance), instanceCapacity_);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(sorted_.size() * sizeof(Instance)), sorted_.data());

    // The world's axes are left-handed, so after the z flip outward faces wind clockwise.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    glActiveTexture(GL_TEXTURE0);
    size_t firstTransparent = 0;
    int opaqueTriangles = 0;
    for (; firstTransparent < items_.size() && !(items_[firstTransparent].key & kTransparentBit); ++firstTransparent)
        opaqueTriangles += meshes_[static_cast<size_t>(MeshOf(items_[firstTransparent]))].indexCount / 3;
    DrawItems(0, firstTransparent, textures, content,
              software_ ? std::max(opaqueTriangles / kFlushPart, kMinFlushTriangles) : 0, stats);
    if (firstTransparent < items_.size()) {
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        DrawItems(firstTransparent, items_.size(), textures, content, 0, stats);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    glBindVertexArray(0);
}

}  // namespace engine::gfx
