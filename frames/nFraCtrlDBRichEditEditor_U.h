#pragma once
// The data-bound word-processor frame: a field holding an RTF document edited as pages on white
// paper (the word processor of platform/widgets/WPRichText.h), with its tool bar, rulers, default
// actions and page-properties dialog. Its texts come from the process's one Portuguese table,
// which no frame installs or frees.
#include <QString>

#include "frames/nFraCtrlDB_U.h"

class TDBWPRichText;
class TFont;
class TWPDefaultActions;
class TWPLanguageControl;
class TWPPagePropDlg;
class TWPRuler;
class TWPToolBar;
class TWPVertRuler;

class TnFraCtrlDBRichEditEditor : public TnFraMultiText {
    TARNEX_CLASS(TnFraCtrlDBRichEditEditor, TnFraMultiText)
public:
    explicit TnFraCtrlDBRichEditEditor(TComponent* AOwner = nullptr);
    ~TnFraCtrlDBRichEditEditor() override;

    TFont* GetFonteControle() const;
    TWinControl* GetControl() const override;
    TField* Field() const override;
    TDataSource* DataSource() const override;
    void SetDataSource(TDataSource* Value) override;
    using TnFraControle::SetarField;
    void SetarField(TField* AField) override;
    // The base configuration, then the definition's OnExit, OnEnter and OnChange on the editor.
    void Configurar() override;
    void SetControlOnChange(const TNotifyEvent& Value) override { (void)Value; }
    TNotifyEvent ControlOnChange() const override;

    // The document's name ("Documento" after construction) and the caption "name - title".
    const QString& FileName() const { return FFileName; }
    const QString& Caption() const { return FCaption; }
    void SetDocumentName(const QString& AName);

    // Ctrl+B, Ctrl+I, Ctrl+U toggle bold, italic and underline at the caret; Ctrl+L, Ctrl+E,
    // Ctrl+R, Ctrl+J align left, centre, right and justified. The key goes on to the editor.
    void DBWPRichTextKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    // A merge field shows its own name.
    void DBWPRichTextMailMergeGetText(TObject* Sender, const QString& FieldName, QString& Text);

    TDBWPRichText* DBWPRichText = nullptr;
    TWPToolBar* WPToolBar = nullptr;
    TWPRuler* WPRuler = nullptr;
    TWPVertRuler* WPVertRuler = nullptr;
    TWPLanguageControl* WPLanguageControl = nullptr;
    TWPDefaultActions* WPDefaultActions1 = nullptr;
    TWPPagePropDlg* WPPagePropDlg1 = nullptr;

protected:
    QString GetFrameText() const override;
    void SetFrameText(const QString& Value) override;
    // Tool bar on top, the ruler below it, the vertical ruler left of the editor.
    void FrameResize() override;

private:
    QString FFileName;
    QString FCaption;
};
