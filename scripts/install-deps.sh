#!/usr/bin/env bash
# Installs what building, running and testing need on Debian 12 (run as root).
# Packages already present are left alone, so a second run costs seconds.
set -euo pipefail

BUILD_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libwebkit2gtk-4.1-dev libgtk-3-dev libx11-dev libxext-dev libxrandr-dev libxtst-dev
  libxfixes-dev libxcomposite-dev libxdamage-dev libayatana-appindicator3-dev libnotify-dev
  libxcb1-dev libxcb-randr0-dev libxcb-shm0-dev libxcb-composite0-dev libxcb-damage0-dev
  nlohmann-json3-dev libcurl4-openssl-dev libpng-dev libdeflate-dev libisal-dev libwebp-dev libsodium-dev uuid-dev
  libgtest-dev libgmock-dev libsecret-1-dev nodejs npm
)
TEST_PACKAGES=(
  xvfb xauth xserver-xorg-core xserver-xorg-video-dummy x11-utils x11-xserver-utils
  xdotool xclip imagemagick openbox minisign xcompmgr trayer dbus dbus-x11 at-spi2-core
  python3 python3-gi python3-dbus webkit2gtk-driver chromium fonts-dejavu-core
  gnome-keyring libsecret-tools
  adwaita-icon-theme scrot clang libclang-rt-14-dev webp libgif-dev ffmpeg
  fonts-wqy-microhei fonts-lohit-deva fonts-tlwg-garuda-ttf qrencode
  tesseract-ocr tesseract-ocr-eng libtesseract-dev
)

want=("${BUILD_PACKAGES[@]}")
if [[ "${1:-}" == "--test" ]]; then
  want+=("${TEST_PACKAGES[@]}")
fi

missing=()
for pkg in "${want[@]}"; do
  # node and npm may come from elsewhere than Debian; accept them when on PATH.
  if [[ "$pkg" == nodejs ]] && command -v node >/dev/null; then continue; fi
  if [[ "$pkg" == npm ]] && command -v npm >/dev/null; then continue; fi
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done

if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  apt-get update -q
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
