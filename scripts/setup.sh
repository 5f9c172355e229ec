#!/usr/bin/env bash
# Installs every Debian package that building and testing Korvane Limiter needs.
# Runs apt-get when it can; otherwise names exactly what is missing and fails.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config ccache
    juce-modules-source
    libasound2-dev libcurl4-gnutls-dev libfreetype-dev libgl-dev libgtk-3-dev
    libjpeg-dev libpng-dev libwebkit2gtk-4.0-dev libx11-dev libxext-dev
    libxinerama-dev libxrandr-dev libxcursor-dev libxcomposite-dev
    libflac-dev libvorbis-dev libogg-dev
    libqrcodegencpp-dev
    libsodium-dev nettle-dev
    libfftw3-dev
    jackd2 libjack-jackd2-dev dbus-daemon libglib2.0-dev
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth x11-utils imagemagick fonts-dejavu-core fonts-vlgothic
    locales
)

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if [[ ${#missing[@]} -eq 0 ]]; then
    exit 0
fi

echo "setup: installing ${missing[*]}"
apt_cmd=()
if [[ $(id -u) -eq 0 ]]; then
    apt_cmd=(env DEBIAN_FRONTEND=noninteractive apt-get)
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
    apt_cmd=(sudo env DEBIAN_FRONTEND=noninteractive apt-get)
fi

if [[ ${#apt_cmd[@]} -eq 0 ]]; then
    echo "setup: cannot run apt-get (not root and no password-less sudo)." >&2
    echo "setup: please install: ${missing[*]}" >&2
    exit 1
fi

# jackd2 asks whether to allow realtime priority: answered here, so nothing waits for a reply.
if command -v debconf-set-selections >/dev/null 2>&1; then
    if [[ $(id -u) -eq 0 ]]; then
        echo "jackd2 jackd/tweak_rt_limits boolean false" | debconf-set-selections
    else
        echo "jackd2 jackd/tweak_rt_limits boolean false" | sudo debconf-set-selections
    fi
fi

"${apt_cmd[@]}" update -qq
"${apt_cmd[@]}" install -y -qq --no-install-recommends "${missing[@]}"
