#pragma once
// The renderer's shaders, written once in the subset shared by GLSL 3.30 core and GLSL ES
// 3.00; only the version header differs per platform.
#include <string>

namespace nb::shaders {

/// "#version 330 core" on desktop, "#version 300 es" plus precision lines on GLES.
std::string Header(bool gles);

extern const char* const kLitVertex;
extern const char* const kLitFragment;
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
extern const char* const kColorVertex;
extern const char* const kColorFragment;
extern const char* const kSpriteVertex;
extern const char* const kSpriteFragment;
/// The full look (shaders_look.cpp); the lit and sky shaders above are the plain look.
extern const char* const kLookVertex;
extern const char* const kLookFragment;
extern const char* const kLookSkyVertex;
extern const char* const kLookSkyFragment;
extern const char* const kSoftColorFragment;
extern const char* const kPostVertex;
extern const char* const kFxaaFragment;
/// The shield bubble (shaders_look.cpp).
extern const char* const kShieldVertex;
extern const char* const kShieldFragment;

}  // namespace nb::shaders
