#!/usr/bin/env bash
# The camera library under wine, in a wine prefix of the test's own: the client's
# checks of the exports and objects, the per-user registration and the
# video-capture listing, frames through the filter's pin (the placeholder with no
# writer, the test pattern with the test writer), the Windows 11 camera's source
# and a sample through its stream (the same two pictures), the machine-wide registration
# and its copy, and both unregistrations.
#
#   run_under_wine.sh CORVALITH_CAMERA_DLL CAMERA_TEST_CLIENT CAMERA_TEST_WRITER
#
# Exits 77 (skipped) when wine can't run on this machine or the library isn't
# built in this build folder, saying why.
set -uo pipefail

dll=$1 client=$2 writer=$3
skip() { echo "wincam: skipped: $*"; exit 77; }
fail() { echo "wincam: FAIL: $*"; exit 1; }

# A build folder that builds only some targets (the thread checker's) has none of them.
for built in "$dll" "$client" "$writer"; do
  [ -f "$built" ] || skip "$(basename "$built") isn't built in this build folder"
done
wine=$(command -v wine64 || command -v wine || true)
[ -n "$wine" ] || skip "wine isn't installed (scripts/install-deps --tests)"
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)

prefix=$(mktemp -d "${TMPDIR:-/tmp}/corvalith-wincam.XXXXXX")
writer_pid=
cleanup() {
  [ -n "$writer_pid" ] && kill "$writer_pid" 2>/dev/null
  WINEPREFIX=$prefix "$wineserver" -k 2>/dev/null
  rm -rf "$prefix"
}
trap cleanup EXIT
export WINEPREFIX=$prefix WINEDEBUG=-all DISPLAY= WINEDLLOVERRIDES="mscoree,mshtml="

if ! boot=$("$wine" wineboot -i 2>&1); then
  skip "wine can't make a prefix here (wineboot: $(echo "$boot" | tail -n 3 | tr '\n' ' '))"
fi

drive=$prefix/drive_c/corvalith
mkdir -p "$drive"
cp "$dll" "$client" "$writer" "$drive/" || fail "the programs couldn't be copied into the prefix"
win_dll='C:\corvalith\corvalith_camera.dll'
run_client() { "$wine" "$drive/camera_test_client.exe" "$@" | tr -d '\r'; return "${PIPESTATUS[0]}"; }
start_writer() {
  "$wine" "$drive/camera_test_writer.exe" "$@" >"$prefix/writer.out" 2>&1 &
  writer_pid=$!
  for _ in $(seq 150); do
    grep -q writing "$prefix/writer.out" && return 0
    kill -0 "$writer_pid" 2>/dev/null || fail "the writer ended: $(cat "$prefix/writer.out")"
    sleep 0.2
  done
  fail "the writer wrote nothing in 30 s"
}
stop_writer() {
  kill "$writer_pid" 2>/dev/null
  wait "$writer_pid" 2>/dev/null
  writer_pid=
}

filter='{9E5EB714-9B33-4CDF-9BEB-A853A1C3F811}'
activate='{942C76EF-BC51-414A-8E9A-A5BB83C52C93}'
instance="CLSID\\{860BB310-5D01-11D0-BD3B-00A0C911CE86}\\Instance\\$filter"

# One value's data as `reg query` shows it, or nothing with a failing status.
reg_value() {
  local key=$1 name=$2 out
  if [ "$name" = "" ]; then
    out=$("$wine" reg query "$key" /ve 2>/dev/null) || return 1
    name='(Default)'
  else
    out=$("$wine" reg query "$key" /v "$name" 2>/dev/null) || return 1
  fi
  echo "$out" | tr -d '\r' | awk -v n="$name" '{ if ($1 == n) { sub(/^[ ]*[^ ]+[ ]+[^ ]+[ ]+/, ""); print; exit } }'
}
expect_value() {
  local got
  got=$(reg_value "$1" "$2") || fail "$1 has no value ${2:-(default)}"
  [ "$got" = "$3" ] || fail "$1 ${2:-(default)} is '$got', not '$3'"
  echo "ok   $1 ${2:-(default)} = $3"
}
expect_no_key() {
  if "$wine" reg query "$1" >/dev/null 2>&1; then fail "$1 is still there"; fi
  echo "ok   $1 is gone"
}

echo "== the exports and objects"
run_client checks "$win_dll" || fail "the library's checks"

echo "== DllInstall user: the DirectShow camera for this user"
"$wine" regsvr32 /s /n /i:user "$win_dll" || fail "regsvr32 /n /i:user answered $?"
user_classes='HKCU\Software\Classes'
expect_value "$user_classes\\CLSID\\$filter" "" "Corvalith Camera"
expect_value "$user_classes\\CLSID\\$filter\\InprocServer32" "" "$win_dll"
expect_value "$user_classes\\CLSID\\$filter\\InprocServer32" ThreadingModel Both
expect_value "$user_classes\\$instance" CLSID "$filter"
expect_value "$user_classes\\$instance" FriendlyName "Corvalith Camera"
data=$(reg_value "$user_classes\\$instance" FilterData) || fail "no FilterData"
# 172 bytes: version 2, MERIT_DO_NOT_USE, one pin, reserved.
[ ${#data} -eq 344 ] && [ "${data:0:32}" = 02000000000020000100000000000000 ] ||
  fail "FilterData is ${#data} hex digits starting ${data:0:32}"
echo "ok   FilterData is 172 bytes starting 2, 0x200000, 1, 0"

# Windows shows the user's classes in HKEY_CLASSES_ROOT over the machine's; wine's
# shows the machine's only, so the test mirrors the user's entries there for the
# device enumerator and COM to find them.
for key in "CLSID\\$filter" "$instance"; do
  "$wine" reg copy "$user_classes\\$key" "HKLM\\Software\\Classes\\$key" /s /f >/dev/null ||
    fail "$key couldn't be mirrored"
done

echo "== no writer: the placeholder"
run_client frame placeholder NV12 640 360 || fail "the placeholder frame"
run_client short-buffers || fail "the allocator too small for a frame"

echo "== the test writer: its pattern"
start_writer 120
# The writer's own size exactly, the first YUY2 entry with no media type, and a
# larger size the frame is fitted into.
for format in "NV12 640 360" "YUY2 0 0" "I420 1280 720"; do
  # shellcheck disable=SC2086
  run_client frame pattern $format || fail "the pattern frame as $format"
done
stop_writer

echo "== without mfplat.dll: the DirectShow camera only"
WINEDLLOVERRIDES="$WINEDLLOVERRIDES;mfplat=" run_client without-media-foundation "$win_dll" ||
  fail "the library without Media Foundation"
echo "== the Windows 11 camera: no writer, the placeholder"
run_client media-foundation placeholder "$win_dll" || fail "the Windows 11 camera with no writer"
echo "== the Windows 11 camera: the test writer on its section, its pattern"
start_writer 60 windows11
run_client media-foundation pattern "$win_dll" || fail "the Windows 11 camera with the test writer"
stop_writer

echo "== DllRegisterServer: the machine-wide copy"
"$wine" regsvr32 /s "$win_dll" || fail "regsvr32 answered $?"
"$wine" regsvr32 /s "$win_dll" || fail "regsvr32 a second time answered $?"
folder="$prefix/drive_c/Program Files/Corvalith Camera"
hash=$(python3 -c '
import sys
h = 0xcbf29ce484222325
for b in open(sys.argv[1], "rb").read():
    h = ((h ^ b) * 0x100000001b3) & 0xffffffffffffffff
print("%016x" % h)' "$dll")
copy="corvalith_camera-4.1.1-$hash.dll"
listed=$(ls "$folder" 2>/dev/null | tr '\n' ' ')
[ "$listed" = "$copy " ] || fail "the camera folder holds '$listed', not $copy alone"
cmp -s "$dll" "$folder/$copy" || fail "the copy differs from the library"
echo "ok   registering twice leaves one copy, $copy"
machine_classes='HKLM\Software\Classes'
expect_value "$machine_classes\\CLSID\\$activate" "" "Corvalith Camera"
expect_value "$machine_classes\\CLSID\\$activate\\InprocServer32" "" "C:\\Program Files\\Corvalith Camera\\$copy"
expect_value "$machine_classes\\CLSID\\$activate\\InprocServer32" ThreadingModel Both

echo "== unregistering"
"$wine" regsvr32 /s /u "$win_dll" || fail "regsvr32 /u answered $?"
expect_no_key "$machine_classes\\CLSID\\$activate"
[ ! -e "$folder" ] || fail "the camera folder is still there"
echo "ok   the camera folder is gone"
"$wine" regsvr32 /s /u /n /i:user "$win_dll" || fail "regsvr32 /u /n /i:user answered $?"
expect_no_key "$user_classes\\$instance"
expect_no_key "$user_classes\\CLSID\\$filter"
echo "wincam: every check held"
