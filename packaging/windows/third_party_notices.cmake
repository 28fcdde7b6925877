# Writes the third-party notices of the Windows programs from the linker's maps of their links: a section for every
# body of code the maps show was linked in, with its licence as its own source tree gives it.
#   cmake -DMAPS=a.map;b.map -DQT_DIR=... -DQT_NOTICES=... -DMINGW_COPYRIGHT=... -DVERSION=... -DOUTPUT=... -P this
# QT_DIR is the static Qt's folder (empty without the window), QT_NOTICES the notices that scripts/build-qt-windows
# keeps beside it, MINGW_COPYRIGHT Debian's copyright file of the mingw-w64 run-time.

set(members)
set(loads)
foreach(map IN LISTS MAPS)
  # An archive member the link took stands at a line's start as ARCHIVE(MEMBER); an object file after LOAD.
  file(STRINGS ${map} lines REGEX "^[^ ].*\\.a\\([^)]*\\)")
  foreach(line IN LISTS lines)
    string(REGEX MATCH "^[^(]*\\.a\\([^)]*\\)" member "${line}")
    list(APPEND members "${member}")
  endforeach()
  file(STRINGS ${map} lines REGEX "^LOAD ")
  list(APPEND loads ${lines})
endforeach()
list(REMOVE_DUPLICATES members)
set(linked "${members};${loads}")

set(archives)
foreach(member IN LISTS members)
  string(REGEX REPLACE "\\(.*" "" archive "${member}")
  list(APPEND archives "${archive}")
endforeach()
list(REMOVE_DUPLICATES archives)

set(rule "======================================================================")
set(text "Third-party notices of Hoarvale ${VERSION} for Windows\n\n")
string(APPEND text "Kestrune.exe and hoarvale.exe carry, linked into them, code of the projects below, each under the "
  "licence that follows its name. Hoarvale itself is free software under the GNU General Public License, version 3 "
  "or (at your option) any later version: LICENSE.txt, beside this file. The C++ library and the compiler's run-time "
  "(libstdc++, libgcc) are GCC's, under the GNU General Public License version 3 with the GCC Runtime Library "
  "Exception, which asks for no notice.\n")

# Appends a section: its heading, an optional paragraph and the named files' text.
function(section heading paragraph)
  set(body "\n${rule}\n${heading}\n${rule}\n")
  if(paragraph)
    string(APPEND body "${paragraph}\n")
  endif()
  foreach(file IN LISTS ARGN)
    if(NOT EXISTS "${file}")
      message(FATAL_ERROR "The notice ${file} is missing; scripts/build-qt-windows installs Qt's notices.")
    endif()
    file(READ "${file}" content)
    string(APPEND body "\n${content}")
  endforeach()
  set(text "${text}${body}" PARENT_SCOPE)
endfunction()

if(QT_DIR)
  set(qt_archives)
  foreach(archive IN LISTS archives)
    string(FIND "${archive}" "${QT_DIR}/" at)
    get_filename_component(name "${archive}" NAME)
    if(at EQUAL 0 AND NOT name MATCHES "^libQt6Bundled")
      list(APPEND qt_archives ${name})
    endif()
  endforeach()
  list(SORT qt_archives)
  list(JOIN qt_archives ", " qt_archives)
  file(STRINGS ${QT_NOTICES}/SOURCE source LIMIT_COUNT 1)
  string(REPLACE " " ";" source "${source}")
  list(GET source 0 package)
  list(GET source 1 package_version)
  section("Qt (qtbase): ${qt_archives}"
    "Qt is used under the GNU Lesser General Public License, version 3, below, which adds permissions to the GNU \
General Public License, version 3 in LICENSE.txt. The Qt libraries in these programs were built without changes from \
Debian's source package ${package}, version ${package_version}, which Debian's archives keep: with a deb-src entry \
for the Debian release that carries it, `apt-get source ${package}=${package_version}` fetches it, and \
scripts/build-qt-windows in Hoarvale's sources builds these libraries from it. To link the programs with a changed \
Qt, build them from Hoarvale's sources, which the GNU General Public License gives you."
    ${QT_NOTICES}/qtbase/LICENSES/LGPL-3.0-only.txt)

  # The code bundled in qtbase: whole libraries of their own, and parts compiled into Qt's modules, each with the
  # member or object of the link that shows it is there.
  function(component name where pattern)
    if(linked MATCHES "${pattern}")
      set(files ${ARGN})
      list(TRANSFORM files PREPEND ${QT_NOTICES}/qtbase/)
      section("${name}, in ${where}" "" ${files})
      set(text "${text}" PARENT_SCOPE)
    endif()
  endfunction()
  set(freetype src/3rdparty/freetype)
  component(zlib libQt6BundledZLIB.a "libQt6BundledZLIB\\.a\\(" src/3rdparty/zlib/LICENSE)
  component(PCRE2 libQt6BundledPcre2.a "libQt6BundledPcre2\\.a\\(" src/3rdparty/pcre2/LICENCE)
  component("PCRE2's just-in-time compiler (SLJIT)" libQt6BundledPcre2.a "libQt6BundledPcre2\\.a\\(pcre2_jit"
    src/3rdparty/pcre2/LICENCE-SLJIT)
  component(libpng libQt6BundledLibpng.a "libQt6BundledLibpng\\.a\\(" src/3rdparty/libpng/LICENSE)
  component("FreeType, used under the FreeType License" libQt6BundledFreetype.a "libQt6BundledFreetype\\.a\\("
    ${freetype}/LICENSE.txt ${freetype}/docs/FTL.TXT)
  component("FreeType's gzip module (zlib)" libQt6BundledFreetype.a "libQt6BundledFreetype\\.a\\(ftgzip"
    ${freetype}/ZLIB-LICENSE.txt)
  component("FreeType's BDF module" libQt6BundledFreetype.a "libQt6BundledFreetype\\.a\\(bdf"
    ${freetype}/BDF-LICENSE.txt)
  component("FreeType's PCF module" libQt6BundledFreetype.a "libQt6BundledFreetype\\.a\\(pcf"
    ${freetype}/PCF-LICENSE.txt)
  component(HarfBuzz libQt6BundledHarfbuzz.a "libQt6BundledHarfbuzz\\.a\\(" src/3rdparty/harfbuzz-ng/COPYING)
  component(double-conversion libQt6Core.a "libQt6Core\\.a\\((double-to-string|string-to-double)"
    src/3rdparty/double-conversion/LICENSE)
  component("Easing equations by Robert Penner" libQt6Core.a "libQt6Core\\.a\\(qeasingcurve"
    src/3rdparty/easing/LICENSE)
  component(TinyCBOR libQt6Core.a "libQt6Core\\.a\\(qcborstream" src/3rdparty/tinycbor/LICENSE)
  component(SipHash libQt6Core.a "libQt6Core\\.a\\(qhash\\." src/corelib/tools/LICENSE.siphash)
  component("SHA-3 (Keccak) with Brian Gladman's byte order header" libQt6Core.a
    "libQt6Core\\.a\\(qcryptographichash" src/3rdparty/sha3/CC0_LICENSE src/3rdparty/sha3/BRG_ENDIAN_LICENSE)
  component(BLAKE2 libQt6Core.a "libQt6Core\\.a\\(qcryptographichash" src/3rdparty/blake2/COPYING)
  component("RFC 6234 (SHA-2)" libQt6Core.a "libQt6Core\\.a\\(qcryptographichash" src/3rdparty/rfc6234/LICENSE)
  component("Unicode Character Database and Common Locale Data Repository" libQt6Core.a
    "libQt6Core\\.a\\(q(string|locale)\\." src/corelib/text/UNICODE_LICENSE.txt)
  component("MD4C (Markdown)" libQt6Gui.a "libQt6Gui\\.a\\(md4c" src/3rdparty/md4c/LICENSE.md)
  component("FreeType's anti-aliasing rasterizer, used under the FreeType License" libQt6Gui.a
    "libQt6Gui\\.a\\(qgrayraster" ${freetype}/docs/FTL.TXT)
  component("Smooth scaling algorithm (Imlib2)" libQt6Gui.a "libQt6Gui\\.a\\(qimagescale"
    src/gui/painting/QIMAGETRANSFORM_LICENSE.txt)
  component("X Consortium's region code" libQt6Gui.a "libQt6Gui\\.a\\(qregion"
    src/gui/painting/XCONSORTIUM_LICENSE.txt)
  component("Adobe Glyph List For New Fonts" libQt6Gui.a "libQt6Gui\\.a\\(qfontsubset"
    src/gui/text/AGLFN_LICENSE.txt)
  component(WebGradients libQt6Gui.a "libQt6Gui\\.a\\(qbrush" util/gradientgen/WEBGRADIENTS_LICENSE.txt)
  component("sRGB colour profile (sRGB2014.icc)" "Qt Gui's resources" "/qrc_qpdf\\.cpp\\.obj"
    src/3rdparty/icc/LICENSE.txt)
endif()

# The mingw-w64 run-time: the C run-time's start-up code and its libraries, and POSIX threads for Windows.
set(mingw_archives)
foreach(archive IN LISTS archives)
  get_filename_component(folder "${archive}" DIRECTORY)
  get_filename_component(name "${archive}" NAME)
  if(folder MATCHES "/x86_64-w64-mingw32/lib$")
    list(APPEND mingw_archives ${name})
  endif()
endforeach()
list(SORT mingw_archives)
list(JOIN mingw_archives ", " mingw_archives)
section("The mingw-w64 run-time: ${mingw_archives}"
  "As Debian's package mingw-w64-x86-64-dev describes it; most of it is in the public domain or under the Zope \
Public License 2.1, and POSIX threads for Windows (libwinpthread.a) under the MIT licence and a BSD licence."
  ${MINGW_COPYRIGHT})

file(WRITE ${OUTPUT} "${text}")
