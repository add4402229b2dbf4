/*
 * Supplies the version header and the GLSL text for lit meshes, the shadow map, the sky, coloured
 * geometry and sprites. No source carries a #version line, so the text from Header has to come
 * before each one when it is compiled. Vertex outputs and fragment inputs pair up by name and
 * type, so both sides must change together. The lit shader looks up the depth that the shadow pair
 * draws, which works only while both get the same uLightViewProj.
 */
#include "platform/render/shaders.h"

namespace nb::shaders {

std::string Header(bool gles) {
    // GLSL ES gives fragment shaders no default precision for float, nor for sampler2DShadow in
    // either stage, so without these lines the lit fragment shader would not compile.
    if (gles) return "#version 300 es\nprecision highp float;\nprecision highp sampler2DShadow;\n";
    return "#version 330 core\n";
}

// The normal is made unit length before the shadow offset, so uNormalOffset is a world-space
// distance whatever the object's scale. Only the shadow lookup moves; the drawn position does not.
const char* const kLitVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat3 uNormalMat;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform float uNormalOffset;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vShadow;
void main() {
    vec4 w = uModel * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vNormal = normalize(uNormalMat * aNormal);
    vUv = aUv;
    // Offsetting along the normal keeps lit faces from shadowing themselves (acne).
    vShadow = uLightViewProj * vec4(w.xyz + vNormal * uNormalOffset, 1.0);
    gl_Position = uViewProj * w;
}
)";

// Points outside the shadow map count as lit. If six of the nine taps pass, ShadowFactor gives
// 0.67, and a strength of 0.6 turns that into 0.8 of the sunlight; ambient light is untouched.
// Unlit surfaces return before lighting and fog. uFog holds start, end and an on switch, and the
// max() keeps equal start and end from dividing by zero.
const char* const kLitFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vShadow;
layout(location = 0) out vec4 fragColor;
uniform vec4 uColor;
uniform vec3 uEmissive;
uniform sampler2D uTex;
uniform vec2 uTiling;
uniform float uUnlit;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform float uShadowOn;
uniform float uShadowStrength;
uniform float uShadowTexel;
uniform sampler2DShadow uShadowMap;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform vec3 uCameraPos;
uniform float uRim;
uniform vec3 uFogColor;
uniform vec3 uFog;

float ShadowFactor() {
    vec3 p = vShadow.xyz / vShadow.w * 0.5 + 0.5;
    if (p.z >= 1.0 || p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0) return 1.0;
    float s = 0.0;
    for (int x = -1; x <= 1; x++)
        for (int y = -1; y <= 1; y++)
            s += texture(uShadowMap, vec3(p.xy + vec2(float(x), float(y)) * uShadowTexel, p.z - 0.0005));
    return s / 9.0;
}

void main() {
    vec4 base = uColor * texture(uTex, vUv * uTiling);
    if (uUnlit > 0.5) {
        fragColor = vec4(base.rgb + uEmissive, base.a);
        return;
    }
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    float ndl = dot(n, -uLightDir);
    // A little wrap keeps the terminator soft.
    float diff = clamp((ndl + 0.15) / 1.15, 0.0, 1.0);
    float shadow = uShadowOn > 0.5 ? mix(1.0, ShadowFactor(), uShadowStrength) : 1.0;
    vec3 hemi = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
    vec3 v = normalize(uCameraPos - vWorld);
    float rim = pow(1.0 - max(dot(n, v), 0.0), 3.0) * uRim;
    vec3 col = base.rgb * (hemi + uLightColor * diff * shadow) + rim * mix(uAmbientSky, uLightColor, 0.5) + uEmissive;
    if (uFog.z > 0.5) {
        float d = length(uCameraPos - vWorld);
        col = mix(col, uFogColor, clamp((d - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0));
    }
    fragColor = vec4(col, base.a);
}
)";

// Needs positions alone, at the same location as in the lit shader, so the same mesh layout serves
// both passes.
const char* const kShadowVertex = R"(
layout(location = 0) in vec3 aPos;
uniform mat4 uModel;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * uModel * vec4(aPos, 1.0); }
)";

// Depth is written without any fragment code, so no colour output is declared.
const char* const kShadowFragment = R"(
void main() {}
)";

// Builds one triangle from gl_VertexID with no vertex attributes: vertices 0, 1 and 2 land at
// (-1,-1), (3,-1) and (-1,3), which covers the screen. Its depth is mid-range, so writing it would
// hide farther meshes drawn later.
const char* const kSkyVertex = R"(
out vec2 vNdc;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vNdc = p;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

// Subtracting the unprojected near point from the far one leaves the view direction, free of the
// camera's position. The branch on dir.y keeps the base of pow() from going negative, where GLSL
// leaves the result undefined.
const char* const kSkyFragment = R"(
in vec2 vNdc;
layout(location = 0) out vec4 fragColor;
uniform mat4 uInvViewProj;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uBottom;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
void main() {
    vec4 a = uInvViewProj * vec4(vNdc, -1.0, 1.0);
    vec4 b = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(b.xyz / b.w - a.xyz / a.w);
    vec3 col = dir.y > 0.0 ? mix(uHorizon, uTop, pow(dir.y, 0.55)) : mix(uHorizon, uBottom, pow(-dir.y, 0.35));
    float sun = max(dot(dir, -uSunDir), 0.0);
    col += uSunColor * (pow(sun, 400.0) * 0.8 + pow(sun, 12.0) * 0.12);
    fragColor = vec4(col, 1.0);
}
)";

// Positions arrive in world space; there is no model matrix, so geometry from many objects can
// share one draw.
const char* const kColorVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec2 aUv;
uniform mat4 uViewProj;
out vec4 vColor;
out vec2 vUv;
void main() {
    vColor = aColor;
    vUv = aUv;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// Shape 1 fades to a disc, shape 2 fades towards v = 0 and v = 1, and other values stay solid.
// Only alpha changes.
const char* const kColorFragment = R"(
in vec4 vColor;
in vec2 vUv;
layout(location = 0) out vec4 fragColor;
uniform int uShape;
void main() {
    float a = 1.0;
    if (uShape == 1) a = 1.0 - smoothstep(0.55, 1.0, length(vUv * 2.0 - 1.0));
    else if (uShape == 2) a = 1.0 - smoothstep(0.6, 1.0, abs(vUv.y * 2.0 - 1.0));
    fragColor = vec4(vColor.rgb, vColor.a * a);
}
)";

// Maps pixels to clip space with y upwards: on an 800 by 600 screen, (400,300) becomes (0,0). Here
// uv is location 1 and colour location 2, the reverse of kColorVertex.
const char* const kSpriteVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Colour is not multiplied by alpha here, so a white vertex colour passes the texel through
// unchanged.
const char* const kSpriteFragment = R"(
in vec2 vUv;
in vec4 vColor;
layout(location = 0) out vec4 fragColor;
uniform sampler2D uTex;
void main() { fragColor = texture(uTex, vUv) * vColor; }
)";

}  // namespace nb::shaders
