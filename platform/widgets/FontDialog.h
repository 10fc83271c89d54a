#pragma once
// TFontDialog: the font dialog. Execute shows a modal window named "dlgFont" through the
// user-interaction service, starting with Font; OK copies the chosen face, size and style into
// Font, Cancel leaves it. The faces offered are the installed families and the Windows faces
// that TFont maps (platform/widgets/Fonts.h), so every choice paints as named.
//
//   TFontDialog Dlg;
//   Dlg.Font()->Assign(Page->TitleFont());
//   if (Dlg.Execute()) Page->TitleFont()->Assign(Dlg.Font());
#include <memory>

#include "platform/classes/Component.h"
#include "platform/widgets/Forms.h"

class TButton;
class TCheckBox;
class TEdit;
class TFont;
class TListBox;

TARNEX_ENUM(TFontDialogOption, fdAnsiOnly, fdTrueTypeOnly, fdEffects, fdFixedPitchOnly, fdForceFontExist,
            fdNoFaceSel, fdNoOEMFonts, fdNoSimulations, fdNoSizeSel, fdNoStyleSel, fdNoVectorFonts,
            fdShowHelp, fdWysiwyg, fdLimitSize, fdScalableOnly, fdApplyButton)
using TFontDialogOptions = TSet<TFontDialogOption>;

// The window Execute shows: the face list, the size edit and the style boxes.
class TFontDialogForm : public TForm {
    TARNEX_CLASS(TFontDialogForm, TForm)
public:
    explicit TFontDialogForm(TComponent* AOwner = nullptr);
    ~TFontDialogForm() override;

    // The controls take Font's face (added to the list when missing), size and style.
    void LoadFont(const TFont* Font);
    // Face, size (a whole number of points, 1 to 1638; else unchanged) and style into Font.
    void SaveFont(TFont* Font) const;

    TListBox* lstFace = nullptr;
    TEdit* txtSize = nullptr;
    TCheckBox* chkBold = nullptr;
    TCheckBox* chkItalic = nullptr;
    TCheckBox* chkUnderline = nullptr;
    TCheckBox* chkStrikeOut = nullptr;
    TButton* cmdOk = nullptr;
    TButton* cmdCancel = nullptr;
};

class TFontDialog : public TComponent {
    TARNEX_CLASS(TFontDialog, TComponent)
public:
    explicit TFontDialog(TComponent* AOwner = nullptr);
    ~TFontDialog() override;

    TFont* Font() const { return FFont.get(); }
    void SetFont(TFont* Value);
    TFontDialogOptions Options() const { return FOptions; }
    void SetOptions(TFontDialogOptions Value) { FOptions = Value; }
    // True when confirmed with OK (Font changed then).
    bool Execute();

private:
    std::unique_ptr<TFont> FFont;
    TFontDialogOptions FOptions{fdEffects};
};

namespace rtl {
// The installed font families followed by the mapped Windows faces not among them, sorted.
QStringList FontDialogFaces();
}  // namespace rtl
