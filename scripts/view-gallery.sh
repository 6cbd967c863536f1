#!/usr/bin/env bash
# Renders the panel in each model state and the pill in each dictation state into one PNG,
# offscreen, in the light appearance and again in the dark one (out-dark.png beside out.png):
# scripts/view-gallery.sh [build-dir] [out.png] [gallery.qml]
# (tests/views/shots/SettingsTabsGallery.qml shows the settings tabs, ModelTabGallery.qml the Model tab,
# OnboardingGallery.qml the onboarding window at every step)
set -euo pipefail
build=${1:-build}
out=${2:-$build/view-gallery.png}
gallery=(${3:+"$3"})
cmake --build "$build" --target viewgallery >/dev/null
QT_QPA_PLATFORM=offscreen QT_QUICK_CONTROLS_STYLE=Basic "$build/tests/views/viewgallery" "$out" "${gallery[@]}"
echo "$out"
echo "${out%.*}-dark.${out##*.}"
