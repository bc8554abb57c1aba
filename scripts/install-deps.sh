#!/usr/bin/env bash
# Installs the Debian packages the project builds, tests and benchmarks with,
# plus any further packages named as arguments (the CI script passes its own).
# Idempotent: packages already present are left alone. Run as root.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libtinyxml2-dev
  libgtest-dev libgmock-dev
  libbenchmark-dev
  libcli11-dev
  nlohmann-json3-dev
  libpng-dev libjs-dygraphs
  binutils
  # the Android platform file's test: Debian's build of the Android log library
  android-liblog-dev
  # vimoratag replay --video (the ffmpeg libraries; the command-line tool makes the test clips)
  ffmpeg libavformat-dev libavcodec-dev libswscale-dev libavutil-dev
  # vimoratag photos (the stills' XMP and EXIF)
  libexiv2-dev
  # vimoratag replay --detect (OpenCV's detectors and their cascades)
  libopencv-core-dev libopencv-imgproc-dev libopencv-objdetect-dev opencv-data
  # vimoratag photos --report (the phone's still: JPEG through TurboJPEG, HEIC through libheif)
  libturbojpeg0-dev libheif-dev
  # the test that renders the tool's manual pages (man -l) and its bash completion
  man-db groff-base bash
  "$@"
)

missing=()
for pkg in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$pkg")
  fi
done

# Another install (unattended upgrades, a second script) may hold the
# package manager's lock: wait for it, up to VIMORATAG_APT_LOCK_WAIT seconds,
# instead of failing at once.
apt_wait=(-o "DPkg::Lock::Timeout=${VIMORATAG_APT_LOCK_WAIT:-600}")

if [ "${#missing[@]}" -gt 0 ]; then
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get "${apt_wait[@]}" update -qq
  apt-get "${apt_wait[@]}" install -y -qq --no-install-recommends "${missing[@]}"
fi
