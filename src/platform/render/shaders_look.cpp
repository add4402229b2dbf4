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

// The fragment stage multiplies vUv by uTiling, so box-mapped UVs leave here in scaled object
// units: on a box with aPos.x from -0.5 to 0.5 and uObjScale.x of 4, a z-facing side gets u from
// -2 to 2. Each branch must keep tObj and bObj on the axes that u and v run along, or normal maps
// light from the wrong side. A tie between axes goes to x, then y. aTint.a is no opacity: 0 keeps
// aTint.rgb, 1 multiplies it by uColor.rgb, and the output alpha is uColor.a alone. uNormalOffset
// moves just the shadow lookup, not the drawn position.
const char* const kLookVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
// Per-vertex colour; alpha says how much the material's colour tints it.
layout(location = 3) in vec4 aTint;
uniform mat4 uModel;
uniform mat3 uNormalMat;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform float uNormalOffset;
uniform vec3 uObjScale;
uniform float uBoxMap;
uniform vec4 uColor;
out vec3 vWorld;
out vec4 vColor;
out vec3 vNormal;
out vec2 vUv;
out vec4 vShadow;
out vec3 vTangent;
out vec3 vBitangent;
void main() {
    vec4 w = uModel * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vNormal = normalize(uNormalMat * aNormal);
    vUv = aUv;
    vColor = vec4(aTint.rgb * mix(vec3(1.0), uColor.rgb, aTint.a), uColor.a);
    vec3 tObj = vec3(1.0, 0.0, 0.0);
    vec3 bObj = vec3(0.0, 1.0, 0.0);
    if (uBoxMap > 0.5) {
        // Box mapping works in the object's own axes, scaled to metres: the texture keeps its
        // world size on any box and does not slide over a moving object. The face's main axis
        // is chosen per vertex, which is exact on flat faces (walls, floors, steps).
        vec3 p = aPos * uObjScale;
        vec3 a = abs(aNormal);
        if (a.x >= a.y && a.x >= a.z) {
            vUv = p.zy;
            tObj = vec3(0.0, 0.0, 1.0);
        } else if (a.y >= a.z) {
            vUv = p.xz;
            bObj = vec3(0.0, 0.0, 1.0);
        } else {
            vUv = p.xy;
        }
    }
    vTangent = mat3(uModel) * tObj;
    vBitangent = mat3(uModel) * bObj;
    vShadow = uLightViewProj * vec4(w.xyz + vNormal * uNormalOffset, 1.0);
    gl_Position = uViewProj * w;
}
)";

// Built in variants (NB_UNLIT, NB_NORMAL_MAP, NB_WATER defined before it): software GL runs
// both sides of every branch, so what only some surfaces need is compiled only into theirs.
const char* const kLookFragment =
    R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vShadow;
in vec3 vTangent;
in vec3 vBitangent;
in vec4 vColor;
layout(location = 0) out vec4 fragColor;
uniform vec3 uEmissive;
uniform sampler2D uTex;
uniform sampler2D uNormalTex;
uniform vec2 uTiling;
uniform float uHasNormalMap;
uniform float uSpecular;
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
uniform sampler2D uSceneDepth;
uniform vec3 uDepthInfo;
)" NB_TONE R"(
// Distance along the view of a depth-buffer value (uDepthInfo: near, far, soft effects on).
float LinearDepth(float d) {
    float z = d * 2.0 - 1.0;
    return 2.0 * uDepthInfo.x * uDepthInfo.y / (uDepthInfo.y + uDepthInfo.x - z * (uDepthInfo.y - uDepthInfo.x));
}

float ShadowFactor() {
    vec3 p = vShadow.xyz / vShadow.w * 0.5 + 0.5;
    if (p.z >= 1.0 || p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0) return 1.0;
    // Four filtered taps on a turned square, each itself a 2x2 filtered compare: a soft edge
    // about three texels wide at half the cost of a 3x3 kernel.
    float r = uShadowTexel * 1.2;
    float s = texture(uShadowMap, vec3(p.xy + vec2(-0.5, -1.0) * r, p.z));
    s += texture(uShadowMap, vec3(p.xy + vec2(1.0, -0.5) * r, p.z));
    s += texture(uShadowMap, vec3(p.xy + vec2(0.5, 1.0) * r, p.z));
    s += texture(uShadowMap, vec3(p.xy + vec2(-1.0, 0.5) * r, p.z));
    return s * 0.25;
}

void main() {
    vec2 uv = vUv * uTiling;
    vec4 base = vColor * texture(uTex, uv);
#ifdef NB_UNLIT
    fragColor = vec4(base.rgb + uEmissive, base.a);
#else
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
#if defined(NB_WATER)
    if (uHasNormalMap > 0.5) {
        // Two layers drifting apart read as moving ripples.
        vec3 m = texture(uNormalTex, uv + vec2(uTime * 0.03, uTime * 0.017)).xyz +
                 texture(uNormalTex, uv * 1.37 + vec2(-uTime * 0.021, uTime * 0.029)).xyz - 1.0;
        m.z = max(m.z, 0.3);
        n = normalize(normalize(vTangent) * m.x + normalize(vBitangent) * m.y + n * m.z);
    }
#elif defined(NB_NORMAL_MAP)
    // Box-mapped tangents are already at right angles to flat faces.
    vec3 m = texture(uNormalTex, uv).xyz * 2.0 - 1.0;
    n = normalize(normalize(vTangent) * m.x + normalize(vBitangent) * m.y + n * m.z);
#endif
    vec3 v = normalize(uCameraPos - vWorld);
    float ndl = dot(n, -uLightDir);
    float diff = clamp((ndl + 0.1) / 1.1, 0.0, 1.0);
    float shadow = uShadowOn > 0.5 ? mix(1.0, ShadowFactor(), uShadowStrength) : 1.0;
    vec3 hemi = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
    float edge = 1.0 - max(dot(n, v), 0.0);
    float rim = edge * edge * edge * uRim;
    vec3 h = normalize(v - uLightDir);
    // A fixed 32nd power by squaring: far cheaper than pow() on software GL.
    float nh = max(dot(n, h), 0.0);
    nh *= nh;
    nh *= nh;
    nh *= nh;
    nh *= nh;
    float spec = nh * nh * uSpecular * step(0.0, ndl);
    vec3 col = base.rgb * (hemi + uLightColor * diff * shadow) + uLightColor * spec * shadow +
               rim * mix(uAmbientSky, uLightColor, 0.5) + uEmissive;
    float alpha = base.a;
#ifdef NB_WATER
    // Sky in the surface at grazing angles, the bottom showing through when looking down.
    float fresnel = 0.04 + 0.96 * edge * edge * edge * edge * edge;
    col = mix(col, uFogColor, fresnel * 0.8);
    alpha = mix(alpha, 1.0, fresnel);
    if (uDepthInfo.z > 0.5) {
        // How much lies under the surface here: shallow water is clearer, and a pale line
        // marks where the surface meets a bank, a wall or a wading leg.
        vec2 at = gl_FragCoord.xy / vec2(textureSize(uSceneDepth, 0));
        float under = LinearDepth(texture(uSceneDepth, at).r) - LinearDepth(gl_FragCoord.z);
        alpha *= clamp(under / 1.2, 0.3, 1.0);
        float line = 1.0 - smoothstep(0.02, 0.18, under);
        col = mix(col, (uAmbientSky + uLightColor) * 0.75, line * 0.85);
        alpha = max(alpha, line * 0.9);
    }
#endif
    if (uFog.z > 0.5) {
        // The fog takes the sky's horizon colour, warmer towards the sun, as the sky does.
        float d = length(uCameraPos - vWorld);
        float f = clamp((d - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
        float toSun = max(dot(v, uLightDir), 0.0);
        toSun *= toSun;
        toSun *= toSun;
        toSun *= toSun;
        col = mix(col, uFogColor + uFogSunColor * toSun, f * f * (3.0 - 2.0 * f));
    }
    fragColor = vec4(Tone(col), alpha);
#endif
}
)";

// The sky at the far plane: drawn after the opaque meshes, it is shaded only where nothing
// covers it.
const char* const kLookSkyVertex = R"(
out vec2 vNdc;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// The view ray comes from unprojecting the pixel at the near and far planes and subtracting, so
// uInvViewProj must be the inverse of the matrix the meshes are drawn with. uSunDir points the way
// the light travels, hence the minus, and must have unit length or the disc thresholds shift: full
// disc within about 1.4 degrees of the sun, gone by 2.0. The square root lifts the gradient
// quickly: at dir.y 0.25 the colour is already halfway to uTop. The power of 8 on uFogSunColor
// matches the three squarings of toSun in kLookFragment; change both together, or fogged distance
// stops matching the sky behind it.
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

// Particles and trails that fade where they meet solid surfaces instead of cutting into them.
const char* const kSoftColorFragment = R"(
in vec4 vColor;
in vec2 vUv;
layout(location = 0) out vec4 fragColor;
uniform int uShape;
uniform sampler2D uSceneDepth;
uniform vec3 uDepthInfo;
float LinearDepth(float d) {
    float z = d * 2.0 - 1.0;
    return 2.0 * uDepthInfo.x * uDepthInfo.y / (uDepthInfo.y + uDepthInfo.x - z * (uDepthInfo.y - uDepthInfo.x));
}
void main() {
    float a = 1.0;
    if (uShape == 1) {
        // A round puff, densest at its heart.
        float r = length(vUv * 2.0 - 1.0);
        a = (1.0 - smoothstep(0.2, 1.0, r)) * (1.0 - 0.3 * r);
    } else if (uShape == 2) {
        a = 1.0 - smoothstep(0.5, 1.0, abs(vUv.y * 2.0 - 1.0));
    }
    if (uShape != 0 && uDepthInfo.z > 0.5) {
        vec2 at = gl_FragCoord.xy / vec2(textureSize(uSceneDepth, 0));
        float gap = LinearDepth(texture(uSceneDepth, at).r) - LinearDepth(gl_FragCoord.z);
        a *= clamp(gap / 0.25, 0.0, 1.0);
    }
    fragColor = vec4(vColor.rgb, vColor.a * a);
}
)";

// Needs no vertex buffer: drawing three vertices makes one triangle that covers the whole view.
// IDs 0, 1 and 2 give the corners (-1,-1), (3,-1) and (-1,3) with UVs (0,0), (2,0) and (0,2);
// clipping leaves exactly the 0..1 part, with no diagonal seam as two triangles would have.
// kLookSkyVertex uses the same corners but sets z to 1 to lie at the far plane, while z is 0 here.
// kFxaaFragment reads texels by gl_FragCoord and blends by vUv, so the two agree only when the
// viewport starts at the origin and has the size of uFrame.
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
    // Unfiltered reads of the pixel and its four neighbours (the frame's edges clamp).
    ivec2 c = ivec2(gl_FragCoord.xy);
    ivec2 hi2 = textureSize(uFrame, 0) - 1;
    vec4 m = texelFetch(uFrame, c, 0);
    vec3 n = texelFetch(uFrame, min(c + ivec2(0, 1), hi2), 0).rgb;
    vec3 s = texelFetch(uFrame, max(c - ivec2(0, 1), ivec2(0)), 0).rgb;
    vec3 e = texelFetch(uFrame, min(c + ivec2(1, 0), hi2), 0).rgb;
    vec3 w = texelFetch(uFrame, max(c - ivec2(1, 0), ivec2(0)), 0).rgb;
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

// Reads the same position and normal locations as kLookVertex and ignores the other attributes.
// The normal goes through mat3(uModel) without an inverse transpose, which keeps its direction
// right only while the scale is equal on all axes; its length does not matter, since
// kShieldFragment normalises it, and neither does its sign, since the rim uses abs(dot(n, v)).
// vWorld must stay in world space: the fragment stage takes the view direction from it and its
// height above uCentre for the bands. With the factor 9 these repeat every 2π/9, about 0.7 units,
// and climb 2.2/9, about 0.24 units, per unit of uTime.
const char* const kShieldVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModel;
uniform mat4 uViewProj;
out vec3 vWorld;
out vec3 vNormal;
void main() {
    vec4 w = uModel * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vNormal = mat3(uModel) * aNormal;
    gl_Position = uViewProj * w;
}
)";

// Added onto the frame: faint where seen face-on, bright at the rim and where the bubble cuts
// into solid surfaces; soft bands drift up it so that it reads as a living field.
const char* const kShieldFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
layout(location = 0) out vec4 fragColor;
uniform vec3 uCameraPos;
uniform vec3 uCentre;
uniform vec4 uRimColor;
uniform vec4 uFillColor;
uniform float uPulse;
uniform float uTime;
uniform sampler2D uSceneDepth;
uniform vec3 uDepthInfo;
float LinearDepth(float d) {
    float z = d * 2.0 - 1.0;
    return 2.0 * uDepthInfo.x * uDepthInfo.y / (uDepthInfo.y + uDepthInfo.x - z * (uDepthInfo.y - uDepthInfo.x));
}
void main() {
    vec3 n = normalize(vNormal);
    vec3 v = normalize(uCameraPos - vWorld);
    float edge = 1.0 - abs(dot(n, v));
    float rim = edge * edge * edge;
    float band = 0.5 + 0.5 * sin((vWorld.y - uCentre.y) * 9.0 - uTime * 2.2);
    band *= band;
    band *= band;
    float glow = rim;
    if (uDepthInfo.z > 0.5) {
        vec2 at = gl_FragCoord.xy / vec2(textureSize(uSceneDepth, 0));
        float gap = LinearDepth(texture(uSceneDepth, at).r) - LinearDepth(gl_FragCoord.z);
        glow = max(glow, 1.0 - smoothstep(0.0, 0.25, gap));
    }
    float a = (uFillColor.a * (0.55 + 0.9 * band) + uRimColor.a * glow) * uPulse;
    vec3 col = mix(uFillColor.rgb, uRimColor.rgb, clamp(glow, 0.0, 1.0));
    fragColor = vec4(col, clamp(a, 0.0, 1.0));
}
)";

}  // namespace nb::shaders
