# Shared by scripts/fuzz and scripts/fuzz-smoke (sourced, not run).
# NB_ROOT must be set to the repository root.

NB_FUZZ_KINDS=(scene controller clip rig settings user_settings controls prefs sound video replay
  materials texture mesh ads settings_panel)

# Copies the seed files of a kind (the repository's own assets, plus the few seeds kept under
# fuzz/seeds for kinds the assets do not hold) into directory $2.
nb_fuzz_seed() {
  local kind=$1 dir=$2 a=$NB_ROOT/assets
  mkdir -p "$dir"
  local -a files=()
  case $kind in
    scene) files=("$a"/scenes/*.json "$a"/prefabs/*.json) ;;
    controller) files=("$a"/controllers/*.json) ;;
    clip) mapfile -t files < <(find "$a/clips" -name '*.json') ;;
    rig) files=("$a"/rigs/*.json) ;;
    settings | user_settings | ads | settings_panel) files=("$a"/settings.json) ;;
    materials) files=("$a"/materials.json) ;;
    texture) mapfile -t files < <(find "$a/textures" "$a/ui" -name '*.png') ;;
    controls) files=("$a"/controls.json) ;;
    sound) files=("$a"/sounds/*) ;;
    video) files=("$a"/video/*) ;;
    prefs | replay | mesh) files=("$NB_ROOT"/fuzz/seeds/"$kind"/*) ;;
  esac
  local f
  for f in "${files[@]}"; do
    # Several folders hold files of the same name.
    cp "$f" "$dir/$(printf '%s' "$f" | md5sum | cut -c1-12)-$(basename "$f")"
  done
}

# Environment for a fuzz or soak process: no sound card, no window, no user files touched.
nb_fuzz_env() {
  local scratch=$1
  mkdir -p "$scratch/xdg-data" "$scratch/xdg-config"
  export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy NB_LOG_LEVEL=error
  export XDG_DATA_HOME=$scratch/xdg-data XDG_CONFIG_HOME=$scratch/xdg-config
  export NB_ASSETS=$NB_ROOT/assets TMPDIR=$scratch
  export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:allocator_may_return_null=1}
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
  export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$NB_ROOT/fuzz/lsan.supp:print_suppressions=0}
}
