#!/usr/bin/env bash
# Installs the Debian packages that building and testing need; quick when
# everything is there already. Usage: deps.sh [example|test]
set -euo pipefail

# libx11-dev: Xlib, for the window lookup of the engine-wrapper library.
packages=(build-essential cmake ninja-build pkg-config liblog4cpp5-dev libx11-dev)
# libcurl: loaded at run time by the URL download; its header gives the types.
packages+=(libcurl4 libcurl4-openssl-dev)
# The full JDK: JNI headers for the bridges, and a VM with AWT for their tests.
packages+=(openjdk-17-jdk)
# The renderer draws with cairo (its PDF, PostScript, SVG and image surfaces).
packages+=(libcairo2-dev)
# Fonts: FreeType faces handed to cairo, logical fonts matched by fontconfig.
packages+=(libfreetype-dev libfontconfig-dev)
# DejaVu: the font tests' faces, the text page of bench/renderer_bench and the
# text of the renderer example's gallery.
packages+=(fonts-dejavu-core)
if [ "${1:-test}" = test ]; then
  packages+=(libgtest-dev libgmock-dev xvfb)
  # libxcb1-dev: the dialog stand-in engine's windows on the tests' X server.
  packages+=(libxcb1-dev)
  # Locale definitions, for the few locales the tests use (made below): a
  # decimal comma, German texts, and the user's language from the environment.
  packages+=(locales)
  packages+=(junit4)
  # The code-page tables are checked against Python's codecs (and glibc's iconv).
  packages+=(python3)
  # The URL download's https test makes its certificate with openssl.
  packages+=(openssl)
  # The renderer's output read back by tools of others: PNG pages with
  # libpng, PDF and PostScript with poppler and Ghostscript, SVG with rsvg
  # and xmllint.
  packages+=(libpng-dev poppler-utils ghostscript librsvg2-bin libxml2-utils)
  # Fonts for the font tests (their tiny fonts with odd charmaps are kept in
  # the tree; python3-fonttools only to make them again).
  packages+=(fonts-urw-base35)
  # The fuzzers: clang with libFuzzer and the sanitizer runtimes.
  packages+=(clang libclang-rt-14-dev)
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if [ "${1:-test}" = test ]; then
  # name, definition, character map: a locale that is missing falls back to
  # ASCII, whose character map is another.
  for locale in de_DE.UTF-8:de_DE:UTF-8 de_DE:de_DE:ISO-8859-1 en_US.UTF-8:en_US:UTF-8 \
                en_GB.UTF-8:en_GB:UTF-8 fr_FR.UTF-8:fr_FR:UTF-8; do
    IFS=: read -r name definition charmap <<<"$locale"
    if [ "$(LC_ALL=$name locale charmap 2>/dev/null)" != "$charmap" ]; then
      echo "Making the locale $name"
      "${sudo[@]}" localedef -i "$definition" -f "$charmap" "$name"
    fi
  done
fi
