#pragma once
// TfrmnpqDataModel: the "Modelo de Dados" window. The joins canvas in data-model mode under a tool
// bar, with New, Open, Save, Save As and Print of the model being edited. The model edited (the
// working model) is the canvas's DataModel; the model the window saves into in form mode (the
// component's model) is the published DataModel of the window's owner. The window frees neither.
//
//   auto* Form = new TfrmnpqDataModel(Dialog);          // Dialog publishes DataModel
//   Form->npqJoinsEditor->SetDataModel(Copy);
//   Form->npqJoinsEditor->SetSchema(Copy);
//   Form->fSaveMethod = npqSaveForm;
//   if (Form->ShowModal() == mrOk) Model->Assign(Copy);
//
// Saving writes ".ndm" files (binary component streams); a refused write or read is shown and
// the command answers False with the canvas as it was.
#include <QString>

#include "platform/widgets/Forms.h"
#include "queryeditor/npqQueryEditor.h"

class TBevel;
class TMenuItem;
class TPanel;
class TSpeedButton;
class TnpqJoinsEditor;
class TnpqModel;

class TfrmnpqDataModel : public TForm {
    TARNEX_CLASS(TfrmnpqDataModel, TForm)
public:
    explicit TfrmnpqDataModel(TComponent* AOwner = nullptr);
    ~TfrmnpqDataModel() override;

    // The file dialogs' filter and extension.
    static QString FileFilter() { return QStringLiteral("N Data Model(*.ndm)|*.ndm|Todos(*.*)|*.*"); }
    static QString FileExt() { return QStringLiteral("ndm"); }

    TPanel* panToolbar = nullptr;
    TBevel* bevTop = nullptr;
    TBevel* bevBottom = nullptr;
    TSpeedButton* cmdAddTable = nullptr;
    TSpeedButton* cmdRemoveTable = nullptr;
    TSpeedButton* cmdEditJoin = nullptr;
    TSpeedButton* cmdRemoveJoin = nullptr;
    TSpeedButton* cmdRenameFields = nullptr;
    TSpeedButton* cmdHelp = nullptr;
    TnpqJoinsEditor* npqJoinsEditor = nullptr;
    TBevel* Bevel1 = nullptr;
    TSpeedButton* cmdRenameTable = nullptr;
    TBevel* Bevel2 = nullptr;
    TSpeedButton* cmdOpen = nullptr;
    TSpeedButton* cmdSave = nullptr;
    TBevel* Bevel3 = nullptr;
    TSpeedButton* cmdNew = nullptr;

    // The entries added to the canvas menu.
    TMenuItem* popFileLine = nullptr;
    TMenuItem* popNew = nullptr;
    TMenuItem* popOpen = nullptr;
    TMenuItem* popSave = nullptr;
    TMenuItem* popSaveAs = nullptr;
    TMenuItem* popPrint = nullptr;

    // Set by the component that shows the window.
    TnpqSaveMethod fSaveMethod = npqSaveFile;
    QString fFileName;

    // The canvas's model, and the owner's published DataModel (nullptr without one).
    TnpqModel* WorkingModel() const;
    TnpqModel* ComponentModel() const;

    // bConfirm: the save question first (a cancel answers False, nothing changed). Then no
    // tables and no joins, the canvas changed; bClear forgets the file name.
    bool FileNew(bool bConfirm, bool bClear);
    // The save question, then the host's open event or a ".ndm" file; the canvas unchanged after.
    bool FileOpen();
    // False for every cancel and for a write the model refused (shown); the canvas unchanged
    // after a save.
    bool FileSave(bool bSaveAs, bool bConfirm);
    // The window's image on the current printer, the canvas white meanwhile.
    void PrintModel();

    void cmdNewClick(TObject* Sender);
    void cmdOpenClick(TObject* Sender);
    void cmdSaveClick(TObject* Sender);
    void cmdAddTableClick(TObject* Sender);
    void cmdRemoveTableClick(TObject* Sender);
    void cmdRenameTableClick(TObject* Sender);
    void cmdEditJoinClick(TObject* Sender);
    void cmdRemoveJoinClick(TObject* Sender);
    void cmdRenameFieldsClick(TObject* Sender);
    void cmdHelpClick(TObject* Sender);
    void popSaveAsClick(TObject* Sender);
    void popPrintClick(TObject* Sender);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormResize(TObject* Sender);
    void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);

protected:
    bool WidgetEvent(QObject* Watched, QEvent* Event) override;

private:
    void ExtendMenu();
    void ShowHelp();
    // The canvas's table windows freed and WorkingModel loaded by Load, with the canvas not
    // redrawn meanwhile; False when Load answered False.
    template <class F>
    bool Reload(F&& Load);

    // Setting the modal result while the closing is being decided may close again at once.
    bool FDecidingClose = false;
};
