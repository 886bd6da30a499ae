; The per-user installer: no administrator, nothing outside the user's own profile. Built by
; packaging/windows/CMakeLists.txt, which passes
;   STAGE OUTFILE VERSION PRODUCT_VERSION PUBLISHER COPYRIGHT HOMEPAGE ICON, and WINDOW,
;   COMPANION, X86_64 when the package holds drenvik.exe, drenvik-cli.exe, and is for 64-bit
;   Windows.
; Silent use: setup.exe /S [/ADDTOPATH] [/D=folder]; Uninstall.exe /S.

Unicode true
ManifestDPIAware true
SetCompressor /SOLID lzma
RequestExecutionLevel user

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "WordFunc.nsh"
!include "x64.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Drenvik"

Name "Drenvik ${PRODUCT_VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Drenvik"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "Drenvik ${VERSION}"

VIProductVersion "${VERSION}"
VIAddVersionKey "ProductName" "Drenvik"
VIAddVersionKey "ProductVersion" "${PRODUCT_VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "Drenvik ${PRODUCT_VERSION} setup"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "LegalCopyright" "${COPYRIGHT}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_COMPONENTSPAGE_NODESC
!ifdef WINDOW
  !define MUI_FINISHPAGE_RUN "$INSTDIR\drenvik.exe"
!endif

!insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENSE.txt"
!ifdef COMPANION
  !insertmacro MUI_PAGE_COMPONENTS
!endif
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Section "Drenvik" SecProgram
  SectionIn RO
  SetOutPath "$INSTDIR"
!ifdef WINDOW
  File "${STAGE}\drenvik.exe"
!endif
!ifdef COMPANION
  File "${STAGE}\drenvik-cli.exe"
!endif
  File "${STAGE}\README.txt"
  File "${STAGE}\LICENSE.txt"
  WriteUninstaller "$INSTDIR\Uninstall.exe"
!ifdef WINDOW
  CreateShortcut "$SMPROGRAMS\Drenvik.lnk" "$INSTDIR\drenvik.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\drenvik.exe"
!endif
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Drenvik"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "URLInfoAbout" "${HOMEPAGE}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

!ifdef COMPANION
; The user's own PATH only (HKCU\Environment); the uninstaller takes out exactly this folder and
; only when this installer put it there.
Section /o "Add drenvik-cli to the PATH" SecPath
  ReadRegStr $0 HKCU "Environment" "Path"
  ${WordAdd} "$0" ";" "+$INSTDIR" $1
  ${If} $1 != $0
    WriteRegExpandStr HKCU "Environment" "Path" "$1"
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "AddedToPath" 1
    SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=2000
  ${EndIf}
SectionEnd
!endif

Function .onInit
!ifdef X86_64
  ${IfNot} ${RunningX64}
    MessageBox MB_ICONSTOP "This is Drenvik for 64-bit Windows. Take the 32-bit (i686) one." /SD IDOK
    Abort
  ${EndIf}
!endif
!ifdef COMPANION
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} "$0" "/ADDTOPATH" $1
  ${IfNot} ${Errors}
    SectionSetFlags ${SecPath} ${SF_SELECTED}
  ${EndIf}
!endif
FunctionEnd

Section "Uninstall"
  ReadRegDWORD $0 HKCU "${UNINSTALL_KEY}" "AddedToPath"
  ${If} $0 == 1
    ReadRegStr $1 HKCU "Environment" "Path"
    ${un.WordAdd} "$1" ";" "-$INSTDIR" $2
    ${If} $2 == ""
      DeleteRegValue HKCU "Environment" "Path"
    ${Else}
      WriteRegExpandStr HKCU "Environment" "Path" "$2"
    ${EndIf}
    SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=2000
  ${EndIf}
  Delete "$SMPROGRAMS\Drenvik.lnk"
  Delete "$INSTDIR\drenvik.exe"
  Delete "$INSTDIR\drenvik-cli.exe"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\Uninstall.exe"
  ; The folder last, so that once it is gone everything is.
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  RMDir "$INSTDIR"
SectionEnd
