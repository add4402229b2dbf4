#!/usr/bin/env bash
# Builds the studio logo shown at start-up: assets/video/Corvex.mp4.
# Usage: tools/make_logo_video.sh [output-file]
# 3 s, 640x360 at 30 fps: "CORVEX" fades in over a dark background, holds, and fades out, with
# a two-note chime. H.264 (libx264) when this ffmpeg has it, else MPEG-4 part 2; AAC audio.
set -euo pipefail

HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
OUT="${1:-$HERE/../assets/video/Corvex.mp4}"
FONT=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
SECONDS_LONG=3
FPS=30

command -v ffmpeg >/dev/null || { echo "make_logo_video: ffmpeg is not installed" >&2; exit 1; }
[[ -f $FONT ]] || { echo "make_logo_video: font $FONT is missing (fonts-dejavu-core)" >&2; exit 1; }

encoders=$(ffmpeg -hide_banner -encoders 2>/dev/null)
if grep -q ' libx264 ' <<<"$encoders"; then
  VCODEC=(-c:v libx264 -preset slow -crf 30 -profile:v main -pix_fmt yuv420p)
else
  VCODEC=(-c:v mpeg4 -q:v 6 -pix_fmt yuv420p)
fi

# Title opacity: hidden for 0.3 s, fades in over 1.2 s, holds, fades out over the last 0.4 s.
ALPHA="if(lt(t,0.3),0,if(lt(t,1.5),(t-0.3)/1.2,if(lt(t,2.6),1,max(0,(3-t)/0.4))))"
# A thin rule under the title follows the same fade.
VIDEO="color=c=0x0c0d14:s=640x360:r=$FPS:d=$SECONDS_LONG,
drawtext=fontfile=$FONT:text=CORVEX:fontsize=88:fontcolor=0xe8e4d8:x=(w-text_w)/2:y=(h-text_h)/2-12:alpha='$ALPHA',
drawbox=x=220:y=232:w=200:h=2:color=0x9a7b4f@0.9:t=fill:enable='between(t,0.9,2.8)',
format=yuv420p"
# Chime: E6 at 0.5 s and B6 at 0.8 s, each a bell-like decaying sine with a soft overtone.
CHIME="aevalsrc='0.35*sin(2*PI*1318.5*t)*exp(-2.5*(t-0.5))*gte(t,0.5)
+0.10*sin(2*PI*3955.5*t)*exp(-6*(t-0.5))*gte(t,0.5)
+0.30*sin(2*PI*1975.5*t)*exp(-2.5*(t-0.8))*gte(t,0.8)
+0.08*sin(2*PI*5926.5*t)*exp(-6*(t-0.8))*gte(t,0.8)':s=44100:c=mono:d=$SECONDS_LONG"

mkdir -p "$(dirname "$OUT")"
ffmpeg -hide_banner -loglevel error -y \
  -f lavfi -i "${VIDEO//$'\n'/}" \
  -f lavfi -i "${CHIME//$'\n'/}" \
  "${VCODEC[@]}" -c:a aac -b:a 64k -ac 1 \
  -map 0:v -map 1:a -t "$SECONDS_LONG" -movflags +faststart \
  -fflags +bitexact -flags:v +bitexact -flags:a +bitexact \
  "$OUT"

frames=$(ffprobe -v error -select_streams v:0 -count_frames -show_entries stream=nb_read_frames -of csv=p=0 "$OUT")
echo "$OUT: $(stat -c %s "$OUT") bytes, $frames frames"
