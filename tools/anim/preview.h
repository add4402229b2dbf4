#pragma once
// A look at a clip without the renderer: stick figures of its poses, side and front views.
namespace gen {

/// Draws frames of `clip` (asset-relative paths resolve against the source assets) on the
/// rig into a PNG; returns 0 on success.
int Preview(const char* clip, const char* rig, const char* png);

}  // namespace gen
