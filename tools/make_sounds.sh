#!/usr/bin/env bash
# Builds every clip listed in tools/sounds.tsv into assets/sounds/ with sox and espeak-ng.
# Usage: tools/make_sounds.sh [output-dir]
# Output: OGG Vorbis mono 22050 Hz (16-bit WAV when this sox cannot write Vorbis), peaks at
# -1 dBFS (the typing tick and the footsteps lower). Each clip is checked for length and for
# not being silent before it is kept.
set -euo pipefail

HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
TABLE="$HERE/sounds.tsv"
OUT="${1:-$HERE/../assets/sounds}"
R=22050

for tool in sox soxi espeak-ng awk; do
  command -v "$tool" >/dev/null || { echo "make_sounds: '$tool' is not installed" >&2; exit 1; }
done
if sox -h 2>/dev/null | grep -A1 '^AUDIO FILE FORMATS' | grep -qw vorbis; then
  EXT=ogg
  ENCODE=(-C 1)            # Vorbis quality 1: small, still clean at 22 kHz mono
else
  EXT=wav
  ENCODE=(-b 16 -e signed-integer)
  echo "make_sounds: sox has no Vorbis support, writing 16-bit WAV" >&2
fi

TMP="$(mktemp -d)"
trap 'rm -rf "$TMP"' EXIT
mkdir -p "$OUT"
# -V1: no clipping warnings (overdrive clips on purpose; mixes are scaled so they never do).
# -R: noise is seeded, so a rerun rebuilds byte-identical files.
export SOX_OPTS="-V1 -R"

# ---------------------------------------------------------------- building blocks

# syn OUT EFFECT...: a clip made from nothing by the given effects (the null input is given
# our rate, else lengths in samples would count at its default 48 kHz).
syn() { local out=$1; shift; sox -r $R -c 1 -n -r $R -c 1 -b 16 "$out" "$@"; }
# syn2/syn3 OUT EFFECT...: two or three synth channels, which the effects must remix to one.
syn2() { local out=$1; shift; sox -r $R -c 2 -n -r $R -c 1 -b 16 "$out" "$@"; }
syn3() { local out=$1; shift; sox -r $R -c 3 -n -r $R -c 1 -b 16 "$out" "$@"; }
# synpluck OUT EFFECT...: like syn, synthesised at 44.1 kHz as sox's pluck requires.
synpluck() { local out=$1; shift; sox -r 44100 -c 1 -n -r $R -c 1 -b 16 "$out" "$@"; }
# fx IN OUT EFFECT...: run effects over a file.
fx() { local in=$1 out=$2; shift 2; sox "$in" "$out" "$@"; }
# mix OUT W1 F1 W2 F2 ...: weighted sum; weights are scaled to add up to 1 so nothing clips.
mix() {
  local out=$1; shift
  local total; total=$(printf '%s\n' "$@" | awk 'NR % 2 == 1 { s += $1 } END { print s }')
  local args=()
  while (($#)); do
    args+=(-v "$(awk -v w="$1" -v t="$total" 'BEGIN { printf "%.4f", w / t }')" "$2"); shift 2
  done
  sox -m "${args[@]}" "$out"
}
# at SECONDS IN OUT: IN delayed by SECONDS.
at() { sox "$2" "$3" pad "$1"; }
# decay LEN: effect arguments for a fast exponential-like fall over LEN seconds.
decay() { echo "fade l 0 $1 $1 fade l 0 $1 $1"; }
# hz NOTE: frequency of a note name (A4 = 440, C#3, Bb2).
hz() {
  awk -v n="$1" 'BEGIN {
    split("C C# D D# E F F# G G# A A# B", names, " ")
    letter = substr(n, 1, 1); rest = substr(n, 2); acc = 0
    if (substr(rest, 1, 1) == "#") { acc = 1; rest = substr(rest, 2) }
    else if (substr(rest, 1, 1) == "b") { acc = -1; rest = substr(rest, 2) }
    for (i = 1; i <= 12; i++) if (names[i] == letter) semi = i - 1
    midi = (rest + 1) * 12 + semi + acc
    printf "%.3f", 440 * 2 ^ ((midi - 69) / 12)
  }'
}
# calc EXPR: floating-point arithmetic.
calc() { awk "BEGIN { printf \"%.6f\", $1 }"; }
# fit IN OUT SAMPLES: exactly SAMPLES long (cut with a short fade, or padded with silence).
fit() {
  local len; len=$(soxi -s "$1")
  if ((len >= $3)); then sox "$1" "$2" trim 0 "$3s" fade 0 "$3s" 0.012
  else sox "$1" "$2" pad 0 "$(($3 - len))s"; fi
}
# tighten IN OUT MAX: leading/trailing silence removed; sped up (pitch kept) to fit MAX seconds.
tighten() {
  sox "$1" "$TMP/tight.wav" silence 1 0.005 0.5% reverse silence 1 0.005 0.5% reverse
  local d; d=$(soxi -D "$TMP/tight.wav")
  if awk -v d="$d" -v m="$3" 'BEGIN { exit !(d > m * 0.98) }'; then
    sox "$TMP/tight.wav" "$2" tempo -s "$(calc "$d / ($3 * 0.97)")"
  else
    cp "$TMP/tight.wav" "$2"
  fi
}
# say OUT VOICE PITCH SPEED TEXT: espeak-ng speech at 22050 Hz mono.
say() {
  espeak-ng -v "$2" -p "$3" -s "$4" -a 180 -w "$TMP/say.wav" "$5"
  sox "$TMP/say.wav" -r $R -c 1 "$1"
}

# ---------------------------------------------------------------- instruments and tracks
# An instrument is inst_NAME OUT SYMBOL SAMPLES: one note or hit that may ring past SAMPLES
# (track() cuts or pads it). Melodic symbols are note names; percussion symbols are letters.

inst_pluck() {
  local f; f=$(hz "$2")
  synpluck "$1" synth 0.9 pluck "$f" fade 0 0.9 0.5 lowpass 3500
}
inst_softpluck() {
  local f; f=$(hz "$2")
  synpluck "$1" synth 1.2 pluck "$f" fade 0 1.2 1.0 lowpass 1800 gain -4
}
inst_flute() {
  local f d; f=$(hz "$2"); d=$(calc "$3 / $R")
  syn3 "$1" synth "$d" sine "$f" sine "$(calc "$f * 2")" pinknoise \
    remix 1v0.8,2v0.12,3v0.05 tremolo 5.5 18 lowpass 4000 fade h 0.07 "$d" 0.15
}
inst_brass() {
  local f d; f=$(hz "$2"); d=$(calc "$3 / $R + 0.25")
  syn3 "$1" synth "$d" sawtooth "$f" sawtooth "$(calc "$f * 1.004")" square "$(calc "$f / 2")" \
    remix 1v0.5,2v0.5,3v0.15 lowpass 2200 fade h 0.03 "$d" 0.25
}
inst_pad() {
  local f d; f=$(hz "$2"); d=$(calc "$3 / $R + 0.6")
  syn3 "$1" synth "$d" triangle "$f" sine "$(calc "$f * 1.005")" sine "$(calc "$f * 2")" \
    remix 1v0.6,2v0.4,3v0.1 lowpass 1500 fade q 0.6 "$d" 0.6
}
inst_swell() {
  local f d; f=$(hz "$2"); d=$(calc "$3 / $R")
  syn2 "$1" synth "$d" sawtooth "$f" sawtooth "$(calc "$f * 1.006")" \
    remix 1v0.5,2v0.5 lowpass 900 tremolo 4.5 12 fade q "$(calc "$d * 0.5")" "$d" "$(calc "$d * 0.45")"
}
inst_drum() {
  case "$2" in
    K) syn2 "$1" synth 0.6 sine 95:40 brownnoise remix 1v1,2v0.25 lowpass 400 $(decay 0.6) ;;  # deep drum
    k) syn2 "$1" synth 0.4 sine 110:55 brownnoise remix 1v1,2v0.2 lowpass 450 $(decay 0.4) gain -6 ;;
    T) syn2 "$1" synth 0.35 sine 180:90 pinknoise remix 1v0.7,2v0.4 lowpass 2000 $(decay 0.35) gain -3 ;;  # frame-drum slap
    h) syn "$1" synth 0.06 pinknoise highpass 3000 $(decay 0.06) gain -12 ;;  # soft tick on the rim
    H) # heartbeat: lub-dub
       syn "$TMP/lub.wav" synth 0.25 sine 60:38 lowpass 200 $(decay 0.25)
       at 0.2 "$TMP/lub.wav" "$TMP/dub.wav"
       mix "$1" 1 "$TMP/lub.wav" 0.7 "$TMP/dub.wav" ;;
    *) echo "unknown drum '$2'" >&2; exit 1 ;;
  esac
}

# track OUT INSTRUMENT STEP_SAMPLES TOKEN...: a sequence; a token is SYMBOL or SYMBOL:STEPS,
# "." is a rest. Every note is cut to its own length, so the track repeats seamlessly.
track() {
  local out=$1 inst=$2 step=$3; shift 3
  local segs=() tok sym n key
  for tok in "$@"; do
    sym=${tok%%:*}; n=1; [[ $tok == *:* ]] && n=${tok#*:}
    key="$TMP/seg_${inst}_${step}_${sym//#/s}_$n.wav"
    if [[ ! -f $key ]]; then
      if [[ $sym == . ]]; then syn "$key" trim 0 "$((n * step))s"
      else "inst_$inst" "$TMP/note.wav" "$sym" "$((n * step))"; fit "$TMP/note.wav" "$key" "$((n * step))"; fi
    fi
    segs+=("$key")
  done
  sox "${segs[@]}" "$TMP/track.wav"
  sox "$TMP/track.wav" "$out" gain -n -1
}
# rep COUNT TOKEN...: the tokens repeated COUNT times.
rep() { local c=$1; shift; for ((i = 0; i < c; i++)); do printf '%s ' "$@"; done; }

# drone OUT SECONDS NOTE...: sustained low tones whose partials fit whole cycles into SECONDS,
# so the drone joins itself without a click.
drone() {
  local out=$1 len=$2; shift 2
  local parts=() i=0 note f
  for note in "$@"; do
    f=$(hz "$note")
    parts+=("$(calc "int($f * $len + 0.5) / $len")" "$(calc "int(2 * $f * $len + 0.5) / $len")")
  done
  local synths=() remix=""
  for f in "${parts[@]}"; do
    synths+=(sine "$f")
    i=$((i + 1)); remix+="${remix:+,}${i}v$( ((i % 2)) && echo 1 || echo 0.4)"  # octaves softer
  done
  sox -r $R -c "${#parts[@]}" -n -b 16 "$TMP/drone.wav" synth "$len" "${synths[@]}"
  sox "$TMP/drone.wav" "$out" remix "$remix" gain -n -1
}

# loopmix OUT SECONDS REVERB W1 F1 ...: tracks of exactly one loop mixed, with reverb whose tail
# wraps around: three loops are rendered and the middle one kept.
loopmix() {
  local out=$1 len=$2 rev=$3; shift 3
  mix "$TMP/loop1.wav" "$@"
  sox "$TMP/loop1.wav" "$TMP/loop1.wav" "$TMP/loop1.wav" "$TMP/loop3.wav"
  sox "$TMP/loop3.wav" "$TMP/loop3r.wav" reverb "$rev" 50 80
  sox "$TMP/loop3r.wav" "$out" trim "$(soxi -s "$TMP/loop1.wav")s" "$(soxi -s "$TMP/loop1.wav")s"
}

# ---------------------------------------------------------------- music

make_menuMusic() {  # 90 bpm, eighth notes: 7350 samples, 48 steps = 16 s
  local s=7350
  track "$TMP/m_pluck.wav" pluck $s \
    A3 E4 A4 E4 C5 A4 E4 A4   A3 E4 A4 E4 D5 C5 A4 E4 \
    G3 D4 G4 D4 A4 G4 D4 G4   E3 B3 E4 G4 A4 G4 E4 B3 \
    A3 E4 A4 E4 C5 A4 E4 A4   D3 A3 D4 E4 G4 E4 D4 A3
  track "$TMP/m_flute.wav" flute $s \
    .:2 E5:2 D5:2 C5:2   A4:6 G4:2   .:2 G4:2 A4:2 D5:2   E5:4 D5:2 B4:2 \
    C5:3 D5:1 E5:2 G5:2   A5:4 G5:2 E5:2
  track "$TMP/m_drum.wav" drum $s $(rep 6 K . h T k . h .)
  drone "$TMP/m_drone.wav" 16 A1
  loopmix "$1" 16 45 0.9 "$TMP/m_pluck.wav" 0.55 "$TMP/m_flute.wav" 0.7 "$TMP/m_drum.wav" 0.3 "$TMP/m_drone.wav"
}

make_gamePlayMusic() {  # 110 bpm, sixteenth notes: 3007 samples, 128 steps = 17.46 s
  local s=3007 len
  len=$(calc "128 * $s / $R")
  track "$TMP/g_ost.wav" pluck $s \
    $(rep 2 D3 D3 F3 D3 A3 D3 G3 F3 D3 D3 F3 D3 C4 A3 G3 F3) \
    $(rep 1 Bb2 Bb2 D3 Bb2 F3 Bb2 E3 D3 Bb2 Bb2 D3 Bb2 A3 F3 E3 D3) \
    $(rep 1 C3 C3 E3 C3 G3 C3 F3 E3 A2 A2 C#3 E3 A3 G3 F3 E3) \
    $(rep 2 D3 D3 F3 D3 A3 D3 G3 F3 D3 D3 F3 D3 C4 A3 G3 F3) \
    $(rep 1 Bb2 Bb2 D3 Bb2 F3 Bb2 E3 D3 C3 C3 E3 C3 G3 C3 F3 E3) \
    $(rep 1 A2 A2 C#3 E3 A3 E3 C#3 A2 A2 A2 C#3 E3 A3 Bb3 C4 C#4)
  track "$TMP/g_drum.wav" drum $s \
    $(rep 7 K . . k T . K . K . k . T . k k) K . K . T . K k K k T T K K T T
  track "$TMP/g_tick.wav" drum $s $(rep 32 h . h h)
  drone "$TMP/g_drone.wav" "$len" D2 A2
  loopmix "$1" "$len" 25 0.75 "$TMP/g_ost.wav" 0.9 "$TMP/g_drum.wav" 0.25 "$TMP/g_tick.wav" 0.35 "$TMP/g_drone.wav"
}

make_levelFailMusic() {
  local s=5512  # a quarter of a second
  track "$TMP/f_mel.wav" flute $s E5:2 D5:2 C5:2 B4:2 A4:4 .:2
  syn3 "$TMP/f_gong.wav" synth 2.6 sine 65 sine 98.7 sine 151 remix 1v1,2v0.6,3v0.35 \
    tremolo 3 20 fade l 0.01 2.6 2.5
  at 1.95 "$TMP/f_gong.wav" "$TMP/f_gong_at.wav"
  mix "$TMP/f_mix.wav" 0.7 "$TMP/f_mel.wav" 1 "$TMP/f_gong_at.wav"
  fx "$TMP/f_mix.wav" "$TMP/f_rev.wav" reverb 40 50 80
  fx "$TMP/f_rev.wav" "$1" trim 0 3.1 fade 0 3.1 0.4
}

make_levelSuccessMusic() {
  local s=4410  # a fifth of a second
  track "$TMP/s_mel.wav" brass $s C4:1 E4:1 G4:1 C5:4 G4:1 C5:2 E5:6 .:4
  syn2 "$TMP/s_bell.wav" synth 2.0 sine 2093 sine 5650 remix 1v1,2v0.3 $(decay 2.0)
  at 1.4 "$TMP/s_bell.wav" "$TMP/s_bell_at.wav"
  inst_drum "$TMP/s_hit.wav" K 0
  at 0.6 "$TMP/s_hit.wav" "$TMP/s_hit_at.wav"
  at 1.4 "$TMP/s_hit.wav" "$TMP/s_hit2_at.wav"
  mix "$TMP/s_mix.wav" 1 "$TMP/s_mel.wav" 0.5 "$TMP/s_bell_at.wav" 0.6 "$TMP/s_hit_at.wav" 0.8 "$TMP/s_hit2_at.wav"
  fx "$TMP/s_mix.wav" "$TMP/s_rev.wav" reverb 35 50 80
  fx "$TMP/s_rev.wav" "$1" trim 0 4.1 fade 0 4.1 0.6
}

make_dialogSwitchMusic() {  # 80 bpm, eighth notes: 8269 samples, 32 steps = 12 s
  local s=8269
  track "$TMP/d_p1.wav" pad $s A3:8 A3:8 G3:8 G3:8
  track "$TMP/d_p2.wav" pad $s C4:8 C4:8 C4:8 B3:8
  track "$TMP/d_p3.wav" pad $s E4:8 F4:8 E4:8 D4:8
  track "$TMP/d_pl.wav" softpluck $s \
    .:2 E5 . .:3 A4   .:3 C5 .:2 A4 .   .:2 G5 . .:3 E5   .:3 D5 .:2 B4 .
  loopmix "$1" 12 60 0.45 "$TMP/d_p1.wav" 0.45 "$TMP/d_p2.wav" 0.45 "$TMP/d_p3.wav" 0.6 "$TMP/d_pl.wav"
}

make_cutSceneMusic() {  # 60 bpm, eighth notes: 11025 samples, 36 steps = 18 s
  local s=11025
  track "$TMP/c_heart.wav" drum $s $(rep 18 H .)
  track "$TMP/c_sw1.wav" swell $s .:4 C4:8 .:10 Eb4:8 .:6
  track "$TMP/c_sw2.wav" swell $s .:4 G4:8 .:10 Ab4:8 .:6
  track "$TMP/c_sw3.wav" swell $s .:14 B4:6 .:16
  drone "$TMP/c_drone.wav" 18 C2 G2
  fx "$TMP/c_drone.wav" "$TMP/c_drone_t.wav" tremolo "$(calc "9 / 18")" 35
  loopmix "$1" 18 50 0.8 "$TMP/c_heart.wav" 0.35 "$TMP/c_sw1.wav" 0.3 "$TMP/c_sw2.wav" 0.3 "$TMP/c_sw3.wav" \
    0.6 "$TMP/c_drone_t.wav"
}

# ---------------------------------------------------------------- effects

# swish OUT LEN FROM TO: a band of noise swept from FROM Hz to TO Hz (ring modulation of
# low-passed noise by a swept sine), swelling in and out.
swish() {
  syn "$1" synth "$2" noise lowpass 450 synth "$2" sine amod "$3:$4" highpass 250 \
    fade h "$(calc "$2 * 0.35")" "$2" "$(calc "$2 * 0.6")"
}
# ring OUT LEN F1 F2 ...: struck metal, inharmonic partials decaying fast.
ring() {
  local out=$1 len=$2; shift 2
  local n=$# synths=() remix="" i=0 f
  for f in "$@"; do synths+=(sine "$f"); i=$((i + 1)); remix+="${remix:+,}${i}v$(calc "1 / $i")"; done
  sox -r $R -c "$n" -n -b 16 "$TMP/ring.wav" synth "$len" "${synths[@]}"
  sox "$TMP/ring.wav" "$out" remix "$remix" $(decay "$len")
}

make_buttonClickSound() {
  syn "$TMP/c1.wav" synth 0.05 sine 1250 $(decay 0.05)
  syn "$TMP/c2.wav" synth 0.05 sine 2300 $(decay 0.02)
  syn "$TMP/c3.wav" synth 0.008 noise bandpass 3000 1500 fade 0 0.008 0.006
  mix "$TMP/c.wav" 1 "$TMP/c1.wav" 0.5 "$TMP/c2.wav" 0.6 "$TMP/c3.wav"
  fx "$TMP/c.wav" "$1" trim 0 0.05
}

make_closedDoorSound() {
  syn2 "$TMP/creak.wav" synth 0.9 sawtooth 210:120 square 37 remix 1v0.7,2v0.3 \
    tremolo 23 70 bandpass 900 600 fade h 0.15 0.9 0.2
  syn2 "$TMP/thud.wav" synth 0.35 sine 70:38 brownnoise remix 1v1,2v0.35 lowpass 300 $(decay 0.35)
  at 0.85 "$TMP/thud.wav" "$TMP/thud_at.wav"
  mix "$TMP/door.wav" 0.5 "$TMP/creak.wav" 1 "$TMP/thud_at.wav"
  fx "$TMP/door.wav" "$1" trim 0 1.2 reverb 20 50 40 trim 0 1.2
}

make_swordHitSound01() {
  swish "$TMP/sw.wav" 0.3 5200 700
  ring "$TMP/rg.wav" 0.3 2450 3780 5100
  at 0.05 "$TMP/rg.wav" "$TMP/rg_at.wav"
  mix "$TMP/s.wav" 1 "$TMP/sw.wav" 0.35 "$TMP/rg_at.wav"
  fx "$TMP/s.wav" "$1" trim 0 0.35
}

make_swordHitSound02() {
  swish "$TMP/sw.wav" 0.3 3400 450
  ring "$TMP/rg1.wav" 0.28 1760
  ring "$TMP/rg2.wav" 0.22 2217
  at 0.06 "$TMP/rg1.wav" "$TMP/rg1_at.wav"
  at 0.12 "$TMP/rg2.wav" "$TMP/rg2_at.wav"
  mix "$TMP/s.wav" 1 "$TMP/sw.wav" 0.3 "$TMP/rg1_at.wav" 0.3 "$TMP/rg2_at.wav"
  fx "$TMP/s.wav" "$1" trim 0 0.35
}

make_punchSound() {
  syn "$TMP/body.wav" synth 0.15 sine 85:50 $(decay 0.15)
  syn "$TMP/slap.wav" synth 0.015 noise lowpass 2500 fade 0 0.015 0.012
  mix "$TMP/p.wav" 1 "$TMP/body.wav" 0.5 "$TMP/slap.wav"
  fx "$TMP/p.wav" "$1" overdrive 4 trim 0 0.15
}

make_kickSound() {
  swish "$TMP/wh.wav" 0.12 1400 300
  syn "$TMP/body.wav" synth 0.17 sine 70:42 $(decay 0.17)
  syn "$TMP/slap.wav" synth 0.02 brownnoise lowpass 1500 fade 0 0.02 0.015
  at 0.08 "$TMP/body.wav" "$TMP/body_at.wav"
  at 0.08 "$TMP/slap.wav" "$TMP/slap_at.wav"
  mix "$TMP/k.wav" 0.4 "$TMP/wh.wav" 1 "$TMP/body_at.wav" 0.5 "$TMP/slap_at.wav"
  fx "$TMP/k.wav" "$1" overdrive 5 trim 0 0.25
}

make_switchWeaponSound() {
  ring "$TMP/a.wav" 0.18 3150 4580 6230
  ring "$TMP/b.wav" 0.15 2870 4210
  at 0.11 "$TMP/b.wav" "$TMP/b_at.wav"
  mix "$TMP/s.wav" 1 "$TMP/a.wav" 0.8 "$TMP/b_at.wav"
  fx "$TMP/s.wav" "$1" trim 0 0.3
}

make_surrikenThrowSound() {
  swish "$TMP/wz.wav" 0.3 700 5200
  syn "$TMP/wh.wav" synth 0.3 sine 1300:3900 fade h 0.15 0.3 0.12 gain -14
  mix "$TMP/s.wav" 1 "$TMP/wz.wav" 0.4 "$TMP/wh.wav"
  fx "$TMP/s.wav" "$1" trim 0 0.3
}

make_arrowReleaseSound() {
  synpluck "$TMP/tw.wav" synth 0.4 pluck 110 bend 0,60,0.1 $(decay 0.4)
  swish "$TMP/air.wav" 0.28 2600 800
  at 0.05 "$TMP/air.wav" "$TMP/air_at.wav"
  mix "$TMP/a.wav" 1 "$TMP/tw.wav" 0.6 "$TMP/air_at.wav"
  fx "$TMP/a.wav" "$1" trim 0 0.4
}

make_arrowHitSound() {
  syn "$TMP/th.wav" synth 0.25 sine 160:75 $(decay 0.25)
  syn "$TMP/wd.wav" synth 0.04 brownnoise lowpass 900 fade 0 0.04 0.035
  mix "$TMP/a.wav" 1 "$TMP/th.wav" 0.7 "$TMP/wd.wav"
  fx "$TMP/a.wav" "$1" lowpass 1200 trim 0 0.25
}

make_jumpSound() {
  swish "$TMP/cl.wav" 0.2 600 1700
  syn "$TMP/ex.wav" synth 0.22 pinknoise bandpass 1100 700 fade h 0.04 0.22 0.16
  at 0.03 "$TMP/ex.wav" "$TMP/ex_at.wav"
  mix "$TMP/j.wav" 1 "$TMP/cl.wav" 0.6 "$TMP/ex_at.wav"
  fx "$TMP/j.wav" "$1" trim 0 0.25
}

make_defendSound() {
  ring "$TMP/cl.wav" 0.3 870 1340 2210 3370
  syn "$TMP/hit.wav" synth 0.01 noise fade 0 0.01 0.008
  mix "$TMP/d.wav" 1 "$TMP/cl.wav" 0.6 "$TMP/hit.wav"
  fx "$TMP/d.wav" "$1" overdrive 3 trim 0 0.3
}

make_weaponSelectionSound() {
  swish "$TMP/scr.wav" 0.25 2500 7000
  ring "$TMP/rg.wav" 0.25 2630 3950 5570
  at 0.15 "$TMP/rg.wav" "$TMP/rg_at.wav"
  mix "$TMP/w.wav" 0.8 "$TMP/scr.wav" 0.6 "$TMP/rg_at.wav"
  fx "$TMP/w.wav" "$1" highpass 1200 trim 0 0.4
}

make_itemPicSound() {
  ring "$TMP/n1.wav" 0.3 1319 3957
  ring "$TMP/n2.wav" 0.35 1661 4983
  at 0.14 "$TMP/n2.wav" "$TMP/n2_at.wav"
  mix "$TMP/i.wav" 1 "$TMP/n1.wav" 1 "$TMP/n2_at.wav"
  fx "$TMP/i.wav" "$1" trim 0 0.5
}

make_letterTypingSound() {
  syn "$1" synth 0.025 noise highpass 2500 lowpass 7000 $(decay 0.025)
}

make_footStepsSound() {  # two footfalls in 0.8 s (17640 samples), both ending inside the loop
  syn2 "$TMP/fs.wav" synth 0.12 brownnoise sine 95:60 remix 1v0.6,2v0.6 lowpass 1300 $(decay 0.12)
  syn "$TMP/grit.wav" synth 0.05 noise bandpass 3000 2000 $(decay 0.05) gain -10
  mix "$TMP/step.wav" 1 "$TMP/fs.wav" 0.3 "$TMP/grit.wav"
  fit "$TMP/step.wav" "$TMP/step_a.wav" 8820
  fx "$TMP/step_a.wav" "$TMP/step_b.wav" pitch -80 gain -2
  fit "$TMP/step_b.wav" "$TMP/step_b8.wav" 8820
  sox "$TMP/step_a.wav" "$TMP/step_b8.wav" "$1" gain -n -6
}

# ---------------------------------------------------------------- voices

voice_line() {  # OUT MAX VOICE PITCH SPEED TEXT [EFFECT...]
  local out=$1 max=$2; shift 2
  say "$TMP/v.wav" "$1" "$2" "$3" "$4"; shift 4
  if (($#)); then fx "$TMP/v.wav" "$TMP/v2.wav" "$@"; else cp "$TMP/v.wav" "$TMP/v2.wav"; fi
  tighten "$TMP/v2.wav" "$out" "$max"
}
make_gotHitSounds_0() { voice_line "$1" 0.45 en+m3 25 170 "Uhh!" pitch -250 overdrive 6; }
make_gotHitSounds_1() { voice_line "$1" 0.45 en+m1 30 180 "Agh!" pitch -200 overdrive 6; }
make_gotHitSounds_2() { voice_line "$1" 0.45 en+m7 20 170 "Oof!" pitch -150 overdrive 5; }
make_deathSound_0() { voice_line "$1" 0.95 en+m3 35 70 "Aaaargh" bend 0.1,-700,0.8 overdrive 4; }
make_deathSound_1() { voice_line "$1" 0.95 en+m1 20 60 "Uuuugh" pitch -200 bend 0.15,-600,0.7 overdrive 4; }
make_deathSound_2() { voice_line "$1" 0.95 en+m7 40 80 "Aaaah" bend 0.05,-900,0.8 overdrive 7 tremolo 9 40; }
make_fightExpressionsVO_0() { voice_line "$1" 0.5 en+m3 45 190 "Hyah!" overdrive 3; }
make_fightExpressionsVO_1() { voice_line "$1" 0.6 en+m1 40 210 "Take this!" overdrive 3; }
make_playerAlertsVO_0() { voice_line "$1" 0.75 en+m3 35 190 "Intruder!" overdrive 2; }
make_playerAlertsVO_1() { voice_line "$1" 0.75 en+m7 30 190 "There he is!" overdrive 2; }
make_playerAlertsVO_2() { voice_line "$1" 0.75 en+m1 40 200 "Stop him!" overdrive 2; }

crowd() {  # OUT MAX TEXT: three prisoners saying TEXT together, a little apart, in a stone cell
  say "$TMP/p1.wav" en+m3 30 165 "$3"
  say "$TMP/p2.wav" en+m7 55 175 "$3"
  say "$TMP/p3.wav" en+f2 60 160 "$3"
  at 0.05 "$TMP/p2.wav" "$TMP/p2_at.wav"
  at 0.11 "$TMP/p3.wav" "$TMP/p3_at.wav"
  mix "$TMP/crowd.wav" 1 "$TMP/p1.wav" 0.9 "$TMP/p2_at.wav" 0.8 "$TMP/p3_at.wav"
  fx "$TMP/crowd.wav" "$TMP/crowd_r.wav" reverb 35 50 60
  tighten "$TMP/crowd_r.wav" "$1" "$2"
}
make_helpMeVO_0() { crowd "$1" 1.5 "Help! Help us, please!"; }
make_helpMeVO_1() { crowd "$1" 1.5 "Get us out of here!"; }

make_terrifiedVO_0() {  # a woman's scream: a high sung vowel, shaken and rising
  say "$TMP/sc.wav" en+f4 99 60 "Aaaaaaah!"
  fx "$TMP/sc.wav" "$TMP/sc2.wav" pitch 900 bend 0,300,0.3 tremolo 7 35 overdrive 8 highpass 400
  syn "$TMP/br.wav" synth 1.0 pinknoise bandpass 2500 1500 fade h 0.05 1.0 0.4 gain -18
  mix "$TMP/sc3.wav" 1 "$TMP/sc2.wav" 0.3 "$TMP/br.wav"
  tighten "$TMP/sc3.wav" "$1" 1.0
}
make_terrifiedVO_1() {
  voice_line "$1" 1.0 en+m3 70 120 "Aaagh! No!" pitch 250 tremolo 6 25 overdrive 6
}

# ---------------------------------------------------------------- build and check

status=0
while IFS=$'\t' read -r file ids max loop what; do
  [[ -z $file || $file == \#* ]] && continue
  "make_$file" "$TMP/$file.wav"
  case $file in
    letterTypingSound) peak=-13 ;;  # heard many times a second: keep it in the background
    footStepsSound) peak=-4 ;;
    *) peak=-1 ;;
  esac
  sox "$TMP/$file.wav" -r $R -c 1 "${ENCODE[@]}" "$OUT/$file.$EXT" gain -n $peak
  len=$(soxi -D "$OUT/$file.$EXT")
  rms=$(sox "$OUT/$file.$EXT" -n stat 2>&1 | awk '/RMS +amplitude/ { print $3 }')
  verdict=ok
  if awk -v l="$len" -v m="$max" -v p="$loop" 'BEGIN {
        bad = (l > m + 0.01) || (l < m * 0.3) || (p == 1 && (l < m - 0.01)); exit !bad }'; then
    verdict="BAD LENGTH"; status=1
  fi
  if awk -v r="$rms" 'BEGIN { exit !(r < 0.003) }'; then verdict="SILENT"; status=1; fi
  printf '%-24s %-7s %6.3f s  rms %-8s %7s B  %s\n' "$file" "$ids" "$len" "$rms" \
    "$(stat -c %s "$OUT/$file.$EXT")" "$verdict"
done <"$TABLE"
echo "total: $(du -cb "$OUT"/*."$EXT" | tail -1 | cut -f1) bytes in $OUT"
exit $status
