// The full look: box-mapped textures with normal maps, sun highlight, water, sky-matched fog
// and the tone curve; then FXAA over the finished frame.
#include "platform/render/shaders.h"

namespace nb::shaders {

// The tone curve shared by the lit surfaces and the sky: a filmic shoulder (highlights roll
// off instead of clipping) with lifted dark tones.
#define NB_TONE                                                                             \
    "vec3 Tone(vec3 c) {\n"                                                                 \
    "    c *= uExposure;\n"                                                                 \
    "    return clamp(c * (2.51 * c + 0.03) / (c * (2.43 * c + 0.59) + 0.14), 0.0, 1.0);\n" \
    "}\n"

const char* const kLookVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat3 uNormalMat;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform float uNormalOffset;
uniform vec3 uObjScale;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vShadow;
out vec3 vBox;
out vec3 vBoxNormal;
void main() {
    vec4 w = uModel * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vNormal = normalize(uNormalMat * aNormal);
    vUv = aUv;
    // Box mapping works in the object's own axes, scaled to metres: the texture keeps its
    // world size on any box and does not slide over a moving object.
    vBox = aPos * uObjScale;
    vBoxNormal = aNormal;
    vShadow = uLightViewProj * vec4(w.xyz + vNormal * uNormalOffset, 1.0);
    gl_Position = uViewProj * w;
}
)";

const char* const kLookFragment =
    R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vShadow;
in vec3 vBox;
in vec3 vBoxNormal;
layout(location = 0) out vec4 fragColor;
uniform mat4 uModel;
uniform vec4 uColor;
uniform vec3 uEmissive;
uniform sampler2D uTex;
uniform sampler2D uNormalTex;
uniform vec2 uTiling;
uniform float uUnlit;
uniform float uBoxMap;
uniform float uHasNormalMap;
uniform float uSpecular;
uniform float uWater;
uniform float uTime;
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
uniform vec3 uFogSunColor;
uniform vec3 uFog;
uniform float uExposure;
)" NB_TONE R"(
float ShadowFactor() {
    vec3 p = vShadow.xyz / vShadow.w * 0.5 + 0.5;
    if (p.z >= 1.0 || p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0) return 1.0;
    // Eight filtered taps on two rings: a soft edge about three texels wide.
    float s = 0.0;
    float r = uShadowTexel * 1.6;
    s += texture(uShadowMap, vec3(p.xy + vec2(-1.0, -0.4) * r, p.z));
    s += texture(uShadowMap, vec3(p.xy + vec2(0.4, -1.0) * r, p.z));
    s += texture(uShadowMap, vec3(p.xy + vec2(1.0, 0.4) * r, p.z));
    s += texture(uShadowMap, vec3(p.xy + vec2(-0.4, 1.0) * r, p.z));
    s += texture(uShadowMap, vec3(p.xy + vec2(-0.35, -0.35) * r, p.z));
    s += texture(uShadowMap, vec3(p.xy + vec2(0.35, -0.35) * r, p.z));
    s += texture(uShadowMap, vec3(p.xy + vec2(0.35, 0.35) * r, p.z));
    s += texture(uShadowMap, vec3(p.xy + vec2(-0.35, 0.35) * r, p.z));
    return s / 8.0;
}

void main() {
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec2 uv = vUv * uTiling;
    vec3 tObj = vec3(1.0, 0.0, 0.0);
    vec3 bObj = vec3(0.0, 1.0, 0.0);
    if (uBoxMap > 0.5) {
        // Project along the face's main axis.
        vec3 a = abs(vBoxNormal);
        if (a.x >= a.y && a.x >= a.z) {
            uv = vBox.zy;
            tObj = vec3(0.0, 0.0, 1.0);
        } else if (a.y >= a.z) {
            uv = vBox.xz;
            bObj = vec3(0.0, 0.0, 1.0);
        } else {
            uv = vBox.xy;
        }
        uv *= uTiling;
    }
    vec4 base = uColor * texture(uTex, uv);
    if (uUnlit > 0.5) {
        fragColor = vec4(base.rgb + uEmissive, base.a);
        return;
    }
    if (uHasNormalMap > 0.5) {
        vec3 m;
        if (uWater > 0.5) {
            // Two layers drifting apart read as moving ripples.
            m = texture(uNormalTex, uv + vec2(uTime * 0.03, uTime * 0.017)).xyz +
                texture(uNormalTex, uv * 1.37 + vec2(-uTime * 0.021, uTime * 0.029)).xyz - 1.0;
            m.z = max(m.z, 0.3);
        } else {
            m = texture(uNormalTex, uv).xyz * 2.0 - 1.0;
        }
        vec3 t = normalize(mat3(uModel) * tObj);
        vec3 b = normalize(mat3(uModel) * bObj);
        t = normalize(t - n * dot(n, t));
        b = normalize(b - n * dot(n, b) - t * dot(t, b));
        n = normalize(t * m.x + b * m.y + n * m.z);
    }
    vec3 v = normalize(uCameraPos - vWorld);
    float ndl = dot(n, -uLightDir);
    float diff = clamp((ndl + 0.1) / 1.1, 0.0, 1.0);
    float shadow = uShadowOn > 0.5 ? mix(1.0, ShadowFactor(), uShadowStrength) : 1.0;
    vec3 hemi = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
    float rim = pow(1.0 - max(dot(n, v), 0.0), 3.0) * uRim;
    vec3 h = normalize(v - uLightDir);
    float spec = pow(max(dot(n, h), 0.0), 16.0 + 112.0 * uSpecular) * uSpecular * step(0.0, ndl);
    vec3 col = base.rgb * (hemi + uLightColor * diff * shadow) + uLightColor * spec * shadow +
               rim * mix(uAmbientSky, uLightColor, 0.5) + uEmissive;
    float alpha = base.a;
    if (uWater > 0.5) {
        // Sky in the surface at grazing angles, the bottom showing through when looking down.
        float fresnel = 0.04 + 0.96 * pow(1.0 - max(dot(n, v), 0.0), 5.0);
        col = mix(col, uFogColor, fresnel * 0.8);
        alpha = mix(alpha, 1.0, fresnel);
    }
    float d = length(uCameraPos - vWorld);
    if (uFog.z > 0.5) {
        // The fog takes the sky's horizon colour, warmer towards the sun, as the sky does.
        float f = clamp((d - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
        float toSun = pow(max(dot(-v, -uLightDir), 0.0), 8.0);
        col = mix(col, uFogColor + uFogSunColor * toSun, f * f * (3.0 - 2.0 * f));
    }
    fragColor = vec4(Tone(col), alpha);
}
)";

const char* const kLookSkyFragment =
    R"(
in vec2 vNdc;
layout(location = 0) out vec4 fragColor;
uniform mat4 uInvViewProj;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uBottom;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uFogSunColor;
uniform float uExposure;
)" NB_TONE R"(
void main() {
    vec4 a = uInvViewProj * vec4(vNdc, -1.0, 1.0);
    vec4 b = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(b.xyz / b.w - a.xyz / a.w);
    vec3 col = dir.y > 0.0 ? mix(uHorizon, uTop, pow(dir.y, 0.5)) : mix(uHorizon, uBottom, pow(-dir.y, 0.35));
    float sun = max(dot(dir, -uSunDir), 0.0);
    // Disc, halo and the wide glow that the fog shares.
    col += uSunColor * (smoothstep(0.9994, 0.9997, sun) * 3.0 + pow(sun, 200.0) * 0.5);
    col += uFogSunColor * pow(sun, 8.0);
    fragColor = vec4(Tone(col), 1.0);
}
)";

const char* const kPostVertex = R"(
out vec2 vUv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vUv = p * 0.5 + 0.5;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

// FXAA-style edge smoothing: find the local contrast from the four neighbours, blend along
// the edge where it is high. Cheap enough for software GL, and works on any target.
const char* const kFxaaFragment = R"(
in vec2 vUv;
layout(location = 0) out vec4 fragColor;
uniform sampler2D uFrame;
uniform vec2 uTexel;
float L(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
void main() {
    vec4 m = texture(uFrame, vUv);
    vec3 n = texture(uFrame, vUv + vec2(0.0, uTexel.y)).rgb;
    vec3 s = texture(uFrame, vUv - vec2(0.0, uTexel.y)).rgb;
    vec3 e = texture(uFrame, vUv + vec2(uTexel.x, 0.0)).rgb;
    vec3 w = texture(uFrame, vUv - vec2(uTexel.x, 0.0)).rgb;
    float lm = L(m.rgb), ln = L(n), ls = L(s), le = L(e), lw = L(w);
    float lo = min(lm, min(min(ln, ls), min(le, lw)));
    float hi = max(lm, max(max(ln, ls), max(le, lw)));
    float range = hi - lo;
    if (range < max(0.04, hi * 0.125)) {
        fragColor = m;
        return;
    }
    // Edge direction from the gradient; sample twice along it and blend.
    vec2 dir = vec2(-(ln - ls), le - lw);
    float len = max(abs(dir.x), abs(dir.y));
    dir = clamp(dir / max(len, 1e-4), -1.0, 1.0) * uTexel;
    vec3 a = 0.5 * (texture(uFrame, vUv + dir * (1.0 / 3.0 - 0.5)).rgb +
                    texture(uFrame, vUv + dir * (2.0 / 3.0 - 0.5)).rgb);
    vec3 b = a * 0.5 + 0.25 * (texture(uFrame, vUv - dir * 0.5).rgb + texture(uFrame, vUv + dir * 0.5).rgb);
    float lb = L(b);
    vec3 outc = (lb < lo || lb > hi) ? a : b;
    float blend = clamp(range / max(hi, 1e-3), 0.0, 1.0);
    fragColor = vec4(mix(m.rgb, outc, 0.5 + 0.5 * blend), m.a);
}
)";

}  // namespace nb::shaders
