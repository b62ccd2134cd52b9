; The Windows installer: the two programs, the skin engine, the README and the licences into Program Files, a Start-menu
; entry, and an uninstaller that removes all of them again. makensis gets VERSION, SOURCE_DIR (the files to
; install), ICON and OUT_FILE from the build.
; A 64-bit installer for 64-bit programs (it also runs where only 64-bit Windows programs can).
Target amd64-unicode
!include "MUI2.nsh"
!include "x64.nsh"

Name "Lexomir ${VERSION}"
OutFile "${OUT_FILE}"
InstallDir "$PROGRAMFILES64\Lexomir"
RequestExecutionLevel admin
SetCompressor /SOLID lzma
!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Lexomir"

!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "SimpChinese"
!insertmacro MUI_LANGUAGE "English"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductName" "Lexomir"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileDescription" "Lexomir installer"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "CompanyName" "Lexomir"
VIAddVersionKey /LANG=${LANG_ENGLISH} "LegalCopyright" "Lexomir developers"

Function .onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Function un.onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Section "Lexomir"
  SetOutPath "$INSTDIR"
  File "${SOURCE_DIR}\lexomir.exe"
  File "${SOURCE_DIR}\lexomir-cli.exe"
  File "${SOURCE_DIR}\jedata.dll"
  File "${SOURCE_DIR}\README.txt"
  File "${SOURCE_DIR}\LICENSE.txt"
  SetOutPath "$INSTDIR\licences"
  File "${SOURCE_DIR}\licences\*.txt"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateDirectory "$SMPROGRAMS\Lexomir"
  CreateShortcut "$SMPROGRAMS\Lexomir\Lexomir.lnk" "$INSTDIR\lexomir.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Lexomir"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Lexomir"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\lexomir.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Only what the installer put there: a folder the user chose that holds other files keeps them.
Section "Uninstall"
  Delete "$INSTDIR\lexomir.exe"
  Delete "$INSTDIR\lexomir-cli.exe"
  Delete "$INSTDIR\jedata.dll"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\licences\*.txt"
  RMDir "$INSTDIR\licences"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\Lexomir\Lexomir.lnk"
  RMDir "$SMPROGRAMS\Lexomir"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
