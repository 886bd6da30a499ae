; The per-user installer: no administrator, nothing outside the user's own profile. Built by
; packaging/windows/CMakeLists.txt, which passes
;   STAGE OUTFILE VERSION PRODUCT_VERSION PUBLISHER COPYRIGHT HOMEPAGE ICON BITMAP PATH_HELPER,
;   and WINDOW, COMPANION, X86_64 when the package holds drenvik.exe, drenvik-cli.exe, and is for
;   64-bit Windows.
; It is compiled twice: first with UNINSTALLER_OUT, which keeps only the uninstaller it makes (so
; that its version resource names it), then with UNINSTALLER, that uninstaller, for the setup.
; Silent use: setup.exe /S [/ADDTOPATH] [/D=folder]; Uninstall.exe /S. Exit status 2: nothing was
; installed (Drenvik was running); 3: installed, but the PATH was left as it was.

Unicode true
ManifestDPIAware true
SetCompressor /SOLID lzma
RequestExecutionLevel user

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "x64.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Drenvik"

!ifdef UNINSTALLER_OUT
  !define WHAT "uninstaller"
  !define FILE_NAME "Uninstall.exe"
  OutFile "${UNINSTALLER_OUT}.unused-setup.exe"
  !uninstfinalize 'cp "%1" "${UNINSTALLER_OUT}"'
!else
  !define WHAT "setup"
  !define FILE_NAME "${OUTFILE_NAME}"
  OutFile "${OUTFILE}"
!endif

Name "Drenvik ${PRODUCT_VERSION}"
InstallDir "$LOCALAPPDATA\Programs\Drenvik"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "Drenvik ${VERSION}"

VIProductVersion "${VERSION}"
VIAddVersionKey "ProductName" "Drenvik"
VIAddVersionKey "ProductVersion" "${PRODUCT_VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "Drenvik ${PRODUCT_VERSION} ${WHAT}"
VIAddVersionKey "OriginalFilename" "${FILE_NAME}"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "LegalCopyright" "${COPYRIGHT}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_COMPONENTSPAGE_NODESC
!define MUI_WELCOMEFINISHPAGE_BITMAP "${BITMAP}"
!ifdef WINDOW
  !define MUI_FINISHPAGE_RUN "$INSTDIR\drenvik.exe"
!endif
; A file error is never skipped: a setup that ends well has put every file in place.
AllowSkipFiles off

; The MIT licence asks nothing to be accepted: it is shown for information.
!define MUI_PAGE_HEADER_TEXT "Licence"
!define MUI_PAGE_HEADER_SUBTEXT "The terms Drenvik comes with."
!define MUI_LICENSEPAGE_TEXT_TOP "Drenvik is free software under the MIT licence:"
!define MUI_LICENSEPAGE_TEXT_BOTTOM "It asks nothing of you to use Drenvik. Choose Next to go on."
!define MUI_LICENSEPAGE_BUTTON "$(^NextBtn)"
!insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENSE.txt"
!ifdef COMPANION
  !insertmacro MUI_PAGE_COMPONENTS
!endif
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!ifndef UNINSTALLER
  !insertmacro MUI_UNPAGE_CONFIRM
  !insertmacro MUI_UNPAGE_INSTFILES
!endif
!insertmacro MUI_LANGUAGE "English"

; A running program holds its file: Windows lets nobody write or delete it. So before anything is
; copied or removed, each one is opened for writing; until both can be, the user is asked to close
; them, and a silent run ends with status 2 and nothing changed.
!macro CLOSED_PROGRAMS un
Function ${un}ProgramsClosed
  ${Do}
    StrCpy $R0 ""
    ${If} ${FileExists} "$INSTDIR\drenvik.exe"
      ClearErrors
      FileOpen $R1 "$INSTDIR\drenvik.exe" a
      ${If} ${Errors}
        StrCpy $R0 "Drenvik (drenvik.exe)"
      ${Else}
        FileClose $R1
      ${EndIf}
    ${EndIf}
    ${If} $R0 == ""
    ${AndIf} ${FileExists} "$INSTDIR\drenvik-cli.exe"
      ClearErrors
      FileOpen $R1 "$INSTDIR\drenvik-cli.exe" a
      ${If} ${Errors}
        StrCpy $R0 "drenvik-cli.exe"
      ${Else}
        FileClose $R1
      ${EndIf}
    ${EndIf}
    ${If} $R0 == ""
      Return
    ${EndIf}
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$R0 is running from $INSTDIR.$\r$\n$\r$\nClose it (and any console window it runs in), then choose Retry. Cancel changes nothing." /SD IDCANCEL IDRETRY retry
    SetErrorLevel 2
    Quit
    retry:
  ${Loop}
FunctionEnd
!macroend
!insertmacro CLOSED_PROGRAMS ""
!ifndef UNINSTALLER
  !insertmacro CLOSED_PROGRAMS "un."
!endif

; The PATH is changed by a helper of its own, which reads and writes the whole value with the
; registry's own calls: a script's strings would cut a long PATH. It is unpacked into the setup's
; temporary folder and removed with it. Sets $R0 to its exit status, $R1 to what it said.
!macro PATH_HELPER un
Function ${un}PathHelper
  Exch $R2
  InitPluginsDir
  File "/oname=$PLUGINSDIR\drenvik-path.exe" "${PATH_HELPER}"
  nsExec::ExecToStack '"$PLUGINSDIR\drenvik-path.exe" $R2'
  Pop $R0
  Pop $R1
  Pop $R2
FunctionEnd
!macroend

Section "Drenvik" SecProgram
  SectionIn RO
  Call ProgramsClosed
  SetOutPath "$INSTDIR"
!ifdef WINDOW
  File "${STAGE}\drenvik.exe"
!endif
!ifdef COMPANION
  File "${STAGE}\drenvik-cli.exe"
!endif
  File "${STAGE}\README.txt"
  File "${STAGE}\LICENSE.txt"
!ifdef UNINSTALLER
  File "/oname=Uninstall.exe" "${UNINSTALLER}"
!else
  WriteUninstaller "$INSTDIR\Uninstall.exe"
!endif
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
!insertmacro PATH_HELPER ""
; The user's own PATH only (HKCU\Environment); the uninstaller takes out exactly this folder and
; only when this installer put it there (AddedToPath 1; 2 when it made the value, which then
; goes again with the folder).
Section /o "Add drenvik-cli to the PATH" SecPath
  Push 'add "$INSTDIR"'
  Call PathHelper
  ${If} $R0 == 0
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "AddedToPath" 1
  ${ElseIf} $R0 == 11
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "AddedToPath" 2
  ${ElseIf} $R0 != 10
    DetailPrint "$R1"
    MessageBox MB_ICONEXCLAMATION "Drenvik is installed, but its folder was not added to your PATH:$\r$\n$\r$\n$R1" /SD IDOK
    SetErrorLevel 3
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

!ifndef UNINSTALLER
!insertmacro PATH_HELPER "un."
Section "Uninstall"
  Call un.ProgramsClosed
  ReadRegDWORD $0 HKCU "${UNINSTALL_KEY}" "AddedToPath"
  ${If} $0 == 1
    Push 'remove "$INSTDIR"'
  ${ElseIf} $0 == 2
    Push 'remove "$INSTDIR" --drop-empty'
  ${EndIf}
  ${If} $0 == 1
  ${OrIf} $0 == 2
    Call un.PathHelper
    ${If} $R0 != 0
    ${AndIf} $R0 != 10
      MessageBox MB_ICONEXCLAMATION "Drenvik's folder could not be taken out of your PATH:$\r$\n$\r$\n$R1" /SD IDOK
    ${EndIf}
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
!endif
