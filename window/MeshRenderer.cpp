/*
 * Turns a mesh into GL vertex buffers and draws it into one viewport rectangle: faces as shaded
 * checkered or grey triangles, edges as coloured lines, and dotted XOR overlay segments given in
 * viewport pixels. The constructor compiles three shader programs and makes three vertex arrays
 * whose attribute layouts match those shaders. Upload rebuilds the face and edge buffers and a
 * bounding sphere, which Draw then uses to place its depth planes; DrawOverlay streams its own
 * segments on every call. Every method calls GL directly, so the window's context must be current.
 * Clear zeroes the draw counts and leaves the buffers allocated.
 */
#include "window/MeshRenderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <string>

namespace kvwindow {

namespace {

// Attribute locations 0 to 3 match the face array's layout {3, 2, 3, 2}. Flag x set means the face
// has no usable coordinates and is drawn grey; flag y set means it is selected. The flags are flat
// so they are not blended across a triangle.
const char* kFaceVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec3 aNormal;
layout(location = 3) in vec2 aFlags;
uniform mat4 uViewProj;
out vec2 vUv;
out vec3 vNormal;
flat out vec2 vFlags;
void main() {
    vUv = aUv;
    vNormal = aNormal;
    vFlags = aFlags;
    gl_Position = uViewProj * vec4(aPos, 1.0);
})";

// One check is an eighth of a texture repeat, dark where the cell indices sum to an even number.
// Faces are lit from the eye along the viewing axis, so a face square to the view keeps the
// checker's own colours; faces turned away are darker.
const char* kFaceFragment = R"(#version 330 core
in vec2 vUv;
in vec3 vNormal;
flat in vec2 vFlags;
uniform vec3 uToEye;
out vec4 outColor;
void main() {
    vec3 base = vec3(0.604);
    if (vFlags.x < 0.5) {
        vec2 cell = floor(vUv * 8.0);
        base = mod(cell.x + cell.y, 2.0) < 0.5 ? vec3(0.239, 0.353, 0.502) : vec3(0.902);
    }
    vec3 n = normalize(vNormal);
    float facing = dot(n, uToEye);
    float k = 0.55 + 0.45 * abs(facing);
    if (facing < 0.0) k *= 0.7;
    vec3 c = base * k;
    if (vFlags.y > 0.5) c = mix(c, vec3(1.0, 0.125, 0.125), 0.35);
    outColor = vec4(c, 1.0);
})";

// Edge vertices carry a position and a colour, matching the edge array's {3, 3} layout.
const char* kLineVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aColor;
uniform mat4 uViewProj;
out vec3 vColor;
void main() {
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPos, 1.0);
})";

const char* kLineFragment = R"(#version 330 core
in vec3 vColor;
out vec4 outColor;
void main() { outColor = vec4(vColor, 1.0); })";

// Overlay segments arrive in viewport pixels with their length so far; every other pair of
// pixels is left out, which makes them dotted.
const char* kOverlayVertex = R"(#version 330 core
layout(location = 0) in vec2 aPixel;
layout(location = 1) in float aDistance;
layout(location = 2) in vec3 aColor;
uniform vec2 uSize;
out float vDistance;
out vec3 vColor;
void main() {
    vDistance = aDistance;
    vColor = aColor;
    gl_Position = vec4((aPixel.x + 0.5) / uSize.x * 2.0 - 1.0, 1.0 - (aPixel.y + 0.5) / uSize.y * 2.0, 0.0, 1.0);
})";

const char* kOverlayFragment = R"(#version 330 core
in float vDistance;
in vec3 vColor;
out vec4 outColor;
void main() {
    if (mod(floor(vDistance), 4.0) >= 2.0) discard;
    outColor = vec4(vColor, 1.0);
})";

// Answers the compiled shader's name, or throws with up to 1023 characters of the driver's log.
GLuint Compile(GLenum kind, const char* source) {
    const GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        throw std::runtime_error(std::string("a viewport shader does not compile: ") + log);
    }
    return s;
}

// The shaders are flagged for deletion right after linking; the program keeps them alive until it
// is itself deleted.
GLuint Link(const char* vertex, const char* fragment) {
    const GLuint v = Compile(GL_VERTEX_SHADER, vertex), f = Compile(GL_FRAGMENT_SHADER, fragment);
    const GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) throw std::runtime_error("the viewport's shaders do not link");
    return p;
}

// A vertex array whose buffer holds interleaved floats; sizes lists each attribute's width.
void MakeArray(GLuint& vao, GLuint& vbo, std::initializer_list<int> sizes) {
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    // The stride is the sum of the widths and each attribute starts after the ones before it; for
    // {3, 2, 3, 2} the stride is 10 floats (40 bytes) and the offsets are 0, 3, 5 and 8 floats.
    // The vertex array records this buffer, so later glBufferData calls on the buffer feed it.
    int stride = 0;
    for (int s : sizes) stride += s;
    int offset = 0, index = 0;
    for (int s : sizes) {
        glEnableVertexAttribArray(index);
        glVertexAttribPointer(index, s, GL_FLOAT, GL_FALSE, stride * sizeof(float),
                              reinterpret_cast<const void*>(static_cast<uintptr_t>(offset * sizeof(float))));
        offset += s;
        ++index;
    }
    glBindVertexArray(0);
}

using Mat4 = std::array<float, 16>;  // column-major

// The host's camera as a GL matrix: world to view (the basis of SESSIONS.md's camera, eye at the
// origin), then a perspective whose pixel mapping is wTransPoint's.
Mat4 ViewProjection(const kvhost::ViewportCamera& cam, float nearZ, float farZ) {
    // z points from the target to the eye, so the camera looks down -z; the up vector must not be
    // parallel to the view direction, or x becomes zero.
    const Point3 z = Normalize(cam.eye - cam.target);
    const Point3 x = Normalize(cam.up ^ z);
    const Point3 y = z ^ x;
    // t is the tangent of half the field of view, which acts as the horizontal angle: sy scales by
    // width over height. For 90 degrees in 800x600, t is 1, sx is 1 and sy is 1.333.
    const float t = std::tan(cam.fovDegrees * 3.14159265f / 360.0f);
    const float sx = 1.0f / t, sy = (static_cast<float>(cam.width) / std::max(cam.height, 1)) / t;
    // These map view depth -nearZ to -1 and -farZ to +1 in clip space.
    const float a = -(farZ + nearZ) / (farZ - nearZ), b = -2.0f * farZ * nearZ / (farZ - nearZ);
    const Point3 rows[3] = {x, y, z};
    float view[3][4];
    for (int r = 0; r < 3; ++r) {
        view[r][0] = rows[r].x;
        view[r][1] = rows[r].y;
        view[r][2] = rows[r].z;
        // The translation column that puts the eye at the origin of the view basis.
        view[r][3] = -(rows[r] % cam.eye);
    }
    Mat4 m{};
    // Column by column this is projection times view; the last row takes -z of the view, so w is
    // the distance in front of the eye.
    for (int c = 0; c < 4; ++c) {
        m[c * 4 + 0] = sx * view[0][c];
        m[c * 4 + 1] = sy * view[1][c];
        m[c * 4 + 2] = a * view[2][c] + (c == 3 ? b : 0.0f);
        m[c * 4 + 3] = -view[2][c];
    }
    return m;
}

void SetViewport(PixelRect r, int framebufferHeight) {
    // Pixel rectangles count y down from the top while GL counts up from the bottom: with a
    // framebuffer 600 high, y 50 and h 400 become a GL y of 150. The scissor also keeps glClear
    // inside the rectangle.
    glViewport(r.x, framebufferHeight - r.y - r.h, r.w, r.h);
    glEnable(GL_SCISSOR_TEST);
    glScissor(r.x, framebufferHeight - r.y - r.h, r.w, r.h);
}

}  // namespace

MeshRenderer::MeshRenderer() {
    faceProgram_ = Link(kFaceVertex, kFaceFragment);
    lineProgram_ = Link(kLineVertex, kLineFragment);
    overlayProgram_ = Link(kOverlayVertex, kOverlayFragment);
    // Each layout matches its vertex shader's locations: faces have position, uv, normal and
    // flags; edges have position and colour; overlay has pixel, distance and colour.
    MakeArray(faceVao_, faceVbo_, {3, 2, 3, 2});
    MakeArray(edgeVao_, edgeVbo_, {3, 3});
    MakeArray(overlayVao_, overlayVbo_, {2, 1, 3});
}

MeshRenderer::~MeshRenderer() {
    const GLuint arrays[] = {faceVao_, edgeVao_, overlayVao_};
    const GLuint buffers[] = {faceVbo_, edgeVbo_, overlayVbo_};
    glDeleteVertexArrays(3, arrays);
    glDeleteBuffers(3, buffers);
    glDeleteProgram(faceProgram_);
    glDeleteProgram(lineProgram_);
    glDeleteProgram(overlayProgram_);
}

void MeshRenderer::Clear() {
    // With both counts at zero, Draw only clears the rectangle, and the old buffer contents are
    // never drawn.
    faceVertices_ = edgeVertices_ = 0;
    radius_ = 0.0f;
}

void MeshRenderer::Upload(const MNMesh& mesh, const Matrix3& tm, int channel) {
    std::vector<float> faces, edges;
    // A missing map channel leaves every face without coordinates, so every face shows grey.
    const MNMap* map = mesh.M(channel);
    // The bounding box starts inverted, so the first accepted point sets both corners.
    Point3 lo(1e30f, 1e30f, 1e30f), hi(-1e30f, -1e30f, -1e30f);
    bool any = false;
    for (int fi = 0; fi < mesh.FNum(); ++fi) {
        const MNFace& f = mesh.f[fi];
        // Dead or hidden faces, faces of degree below 3, and faces whose vertex list disagrees
        // with their degree are skipped.
        if (f.GetFlag(MN_DEAD | MN_HIDDEN) || f.deg < 3 || static_cast<int>(f.vtx.size()) != f.deg) continue;
        std::vector<Point3> p;
        for (int v : f.vtx)
            if (v >= 0 && v < mesh.VNum()) p.push_back(tm.PointTransform(mesh.v[v].p));
        // A single out-of-range vertex index drops the whole face.
        if (static_cast<int>(p.size()) != f.deg) continue;
        std::vector<Point3> uv;
        if (map && fi < map->FNum() && static_cast<int>(map->f[fi].tv.size()) == f.deg)
            for (int t : map->f[fi].tv)
                if (t >= 0 && t < map->VNum()) uv.push_back(map->v[t]);
        // A face whose coordinates span no area (all at one point, as on faces a projection did
        // not reach) shows grey, as one without coordinates.
        bool hasUv = static_cast<int>(uv.size()) == f.deg;
        if (hasUv) {
            // The shoelace sum gives twice the signed area: the unit square (0,0), (1,0), (1,1),
            // (0,1) gives 2.
            double area = 0.0;
            for (int i = 0; i < f.deg; ++i)
                area += static_cast<double>(uv[i].x) * uv[(i + 1) % f.deg].y -
                        static_cast<double>(uv[(i + 1) % f.deg].x) * uv[i].y;
            hasUv = std::isfinite(area) && std::fabs(area) > 1e-12;
        }
        Point3 normal;
        // Summing the cross products of neighbouring corners gives a normal whose direction
        // follows the face's winding and which also works for non-planar polygons.
        for (int i = 0; i < f.deg; ++i) normal += p[i] ^ p[(i + 1) % f.deg];
        normal = Normalize(normal);
        // Faces are tinted as selected only while the mesh's selection level is faces.
        const float selected = mesh.selLevel == MNM_SL_FACE && f.GetFlag(MN_SEL) ? 1.0f : 0.0f;
        const auto corner = [&](int i) {
            const Point3 t = hasUv ? uv[i] : Point3();
            faces.insert(faces.end(), {p[i].x, p[i].y, p[i].z, t.x, t.y, normal.x, normal.y, normal.z,
                                       hasUv ? 0.0f : 1.0f, selected});
        };
        // A fan from corner 0: a face of degree 5 gives triangles (0,1,2), (0,2,3) and (0,3,4),
        // which is 9 vertices.
        for (int i = 1; i + 1 < f.deg; ++i) {
            corner(0);
            corner(i);
            corner(i + 1);
        }
        // Each face draws all of its own edges, so an edge shared by two faces is drawn twice. An
        // edge with a missing or out-of-range index is still drawn, in the dark colour.
        for (int i = 0; i < f.deg; ++i) {
            const int e = i < static_cast<int>(f.edg.size()) ? f.edg[i] : -1;
            const bool valid = e >= 0 && e < mesh.ENum();
            if (valid && mesh.e[e].GetFlag(MN_EDGE_INVIS)) continue;
            const bool sel = valid && mesh.selLevel == MNM_SL_EDGE && mesh.e[e].GetFlag(MN_SEL);
            const Point3 c = sel ? Point3(1.0f, 0.125f, 0.125f) : Point3(0.1f, 0.1f, 0.1f);
            const Point3& a = p[i];
            const Point3& b = p[(i + 1) % f.deg];
            edges.insert(edges.end(), {a.x, a.y, a.z, c.x, c.y, c.z, b.x, b.y, b.z, c.x, c.y, c.z});
        }
        // Only faces that are drawn widen the bounds.
        for (const Point3& q : p) {
            lo = Point3(std::min(lo.x, q.x), std::min(lo.y, q.y), std::min(lo.z, q.z));
            hi = Point3(std::max(hi.x, q.x), std::max(hi.y, q.y), std::max(hi.z, q.z));
        }
        any = true;
    }
    // The sphere is the box's centre and half its diagonal; a mesh with no drawable faces gives
    // radius 0.
    centre_ = any ? (lo + hi) * 0.5f : Point3();
    radius_ = any ? (hi - lo).Length() * 0.5f : 0.0f;
    glBindBuffer(GL_ARRAY_BUFFER, faceVbo_);
    glBufferData(GL_ARRAY_BUFFER, faces.size() * sizeof(float), faces.data(), GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, edgeVbo_);
    glBufferData(GL_ARRAY_BUFFER, edges.size() * sizeof(float), edges.data(), GL_DYNAMIC_DRAW);
    // Each face vertex holds 10 floats and each edge vertex holds 6.
    faceVertices_ = static_cast<int>(faces.size() / 10);
    edgeVertices_ = static_cast<int>(edges.size() / 6);
}

void MeshRenderer::Draw(const kvhost::ViewportCamera& cam, PixelRect rect, int framebufferHeight) {
    SetViewport(rect, framebufferHeight);
    glClearColor(0.439f, 0.439f, 0.439f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (faceVertices_ == 0 && edgeVertices_ == 0) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    // Near and far planes around the mesh's sphere, wherever the camera has gone.
    const float distance = (cam.eye - centre_).Length();
    // For a distance of 10 and a radius of 2, r is 3, far is 13 and near is 7. With the eye inside
    // the sphere at a distance of 1, far is 4 and near is clamped up to 0.0004.
    const float r = std::max(radius_, 1e-4f) * 1.5f;
    const float farZ = distance + r;
    const float nearZ = std::max(distance - r, farZ * 1e-4f);
    const Mat4 m = ViewProjection(cam, nearZ, farZ);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Pushing the faces slightly back lets edge lines at the same depth pass the LEQUAL test and
    // show on top.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.0f, 1.0f);
    glUseProgram(faceProgram_);
    glUniformMatrix4fv(glGetUniformLocation(faceProgram_, "uViewProj"), 1, GL_FALSE, m.data());
    const Point3 toEye = Normalize(cam.eye - cam.target);
    glUniform3f(glGetUniformLocation(faceProgram_, "uToEye"), toEye.x, toEye.y, toEye.z);
    glBindVertexArray(faceVao_);
    glDrawArrays(GL_TRIANGLES, 0, faceVertices_);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glUseProgram(lineProgram_);
    glUniformMatrix4fv(glGetUniformLocation(lineProgram_, "uViewProj"), 1, GL_FALSE, m.data());
    glBindVertexArray(edgeVao_);
    glDrawArrays(GL_LINES, 0, edgeVertices_);
    glBindVertexArray(0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_SCISSOR_TEST);
}

void MeshRenderer::DrawOverlay(const std::vector<XorSegment>& segments, PixelRect rect, int framebufferHeight) {
    if (segments.empty()) return;
    std::vector<float> v;
    for (const XorSegment& s : segments) {
        // The first vertex starts at distance 0 and the second carries the full length, so the dot
        // pattern starts again on each segment.
        const float length = std::hypot(static_cast<float>(s.x1 - s.x0), static_cast<float>(s.y1 - s.y0));
        // The colour is packed with red in the low byte, then green, then blue.
        const float r = (s.color & 0xFF) / 255.0f, g = ((s.color >> 8) & 0xFF) / 255.0f,
                    b = ((s.color >> 16) & 0xFF) / 255.0f;
        v.insert(v.end(), {static_cast<float>(s.x0), static_cast<float>(s.y0), 0.0f, r, g, b,
                           static_cast<float>(s.x1), static_cast<float>(s.y1), length, r, g, b});
    }
    SetViewport(rect, framebufferHeight);
    // The segments combine their colour with the framebuffer's bits by XOR instead of overwriting
    // them.
    glEnable(GL_COLOR_LOGIC_OP);
    glLogicOp(GL_XOR);
    glUseProgram(overlayProgram_);
    glUniform2f(glGetUniformLocation(overlayProgram_, "uSize"), static_cast<float>(rect.w), static_cast<float>(rect.h));
    glBindVertexArray(overlayVao_);
    // glBufferData acts on the GL_ARRAY_BUFFER binding, not on the bound vertex array, so the
    // buffer has to be bound here.
    glBindBuffer(GL_ARRAY_BUFFER, overlayVbo_);
    glBufferData(GL_ARRAY_BUFFER, v.size() * sizeof(float), v.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(v.size() / 6));
    glBindVertexArray(0);
    glDisable(GL_COLOR_LOGIC_OP);
    glDisable(GL_SCISSOR_TEST);
}

}  // namespace kvwindow
