/*
 * Builds the data model window around the joins canvas and gives its file commands two ways in,
 * the tool bar and the canvas's context menu. The canvas's IsChanged flag tells whether there is
 * something to save, and FileSave is the gate: New, Open and closing call it first and stop when
 * it answers false. Loading and saving move contents between the working model, the component's
 * model and ".ndm" files, or leave that to the host's events. Closing ends in a modal result that
 * tells the opener whether to take the working model back.
 */
#include "queryeditor/npqDataModelForm.h"

#include <QEvent>
#include <QWidget>

#include "core/nUtilArquivo.h"
#include "platform/classes/TypeInfo.h"
#include "platform/os/Keys.h"
#include "platform/widgets/Buttons.h"
#include "platform/widgets/ExtCtrls.h"
#include "platform/widgets/Menus.h"
#include "platform/widgets/StdCtrls.h"
#include "query/npqClass.h"
#include "queryeditor/npqJoinsEditor.h"
#include "viewer/npqUtil.h"
#include "viewer/nrwView.h"

TARNEX_IMPLEMENT_CLASS(TfrmnpqDataModel) {}

namespace {

// Callers keep the three answers apart: Cancel stops the command, while No lets it go on without
// keeping the changes.
TModalResult AskYesNoCancel(const QString& Message) {
    return npqUtil::ShowMessageDlg(Message, mtConfirmation, TMsgDlgButtons{mbYes, mbNo, mbCancel});
}

void ShowError(const QString& Message) {
    npqUtil::ShowMessageDlg(Message, mtError, TMsgDlgButtons{mbOK});
}

// The canvas is not redrawn while it lives.
class TRedrawOff {
public:
    explicit TRedrawOff(TControl* Control) : FWidget(Control->Widget()) {
        if (FWidget != nullptr) {
            // The former state is kept instead of assuming true, so a guard inside another one
            // does not switch redrawing on too early.
            FWas = FWidget->updatesEnabled();
            FWidget->setUpdatesEnabled(false);
        }
    }
    ~TRedrawOff() {
        if (FWidget != nullptr) {
            FWidget->setUpdatesEnabled(FWas);
        }
    }
    TRedrawOff(const TRedrawOff&) = delete;
    TRedrawOff& operator=(const TRedrawOff&) = delete;

private:
    QWidget* FWidget;
    bool FWas = true;
};

}  // namespace

TfrmnpqDataModel::TfrmnpqDataModel(TComponent* AOwner) : TForm(AOwner) {
    SetName(QStringLiteral("frmnpqDataModel"));
    SetCaption(QStringLiteral("Modelo de Dados"));
    SetBounds(0, 0, 632, 413);
    SetPosition(poScreenCenter);
    Font()->SetName(QStringLiteral("MS Sans Serif"));
    Font()->SetHeight(-11);
    Font()->SetColor(clBlack);
    SetShowHint(true);
    OnCloseQuery = MakeEvent(this, &TfrmnpqDataModel::FormCloseQuery);
    OnClose = MakeEvent(this, &TfrmnpqDataModel::FormClose);
    OnResize = MakeEvent(this, &TfrmnpqDataModel::FormResize);
    OnKeyDown = MakeEvent(this, &TfrmnpqDataModel::FormKeyDown);

    panToolbar = new TPanel(this);
    panToolbar->SetName(QStringLiteral("panToolbar"));
    panToolbar->SetParent(this);
    panToolbar->SetAlign(alTop);
    panToolbar->SetHeight(33);
    panToolbar->SetBevelOuter(bvNone);
    panToolbar->SetCaption(QString());
    // Both helpers put their controls on panToolbar, so the panel has to exist before either is
    // called.
    const auto Line = [this](const char* Name, TBevelShape Shape, Integer Left, Integer Top, Integer Width,
                             Integer Height) {
        auto* B = new TBevel(this);
        B->SetName(QString::fromLatin1(Name));
        B->SetParent(panToolbar);
        B->SetShape(Shape);
        B->SetBounds(Left, Top, Width, Height);
        return B;
    };
    // The lines frame the 33 pixel panel: the top one covers rows 0 to 1, the bottom one starts at
    // 31 and is 2 high, ending at 33. Anchored left and right, they follow the window's width.
    bevTop = Line("bevTop", bsTopLine, 0, 0, ClientWidth(), 2);
    bevBottom = Line("bevBottom", bsBottomLine, 0, 31, ClientWidth(), 2);
    for (TBevel* B : {bevTop, bevBottom}) {
        B->SetAnchors(TAnchors{akLeft, akTop, akRight});
    }
    // Buttons are 25 wide but neighbours stand 24 apart, so their edges overlap by one pixel: New
    // at 3, Open at 27, Save at 51. Save ends at 76, the dividing line Bevel3 follows at 79 and
    // the next group starts at 84. A new button means moving the groups to its right.
    const auto Button = [this](const char* Name, Integer Left, const QString& Hint, const char* Glyph,
                               Integer NumGlyphs, void (TfrmnpqDataModel::*Handler)(TObject*)) {
        auto* B = new TSpeedButton(this);
        B->SetName(QString::fromLatin1(Name));
        B->SetParent(panToolbar);
        B->SetBounds(Left, 4, 25, 25);
        B->SetHint(Hint);
        B->SetShowHint(true);
        B->SetFlat(true);
        nrwView::LoadGlyph(B, Glyph, NumGlyphs);
        B->OnClick = MakeEvent(this, Handler);
        return B;
    };
    cmdAddTable = Button("cmdAddTable", 84, QStringLiteral("Adicionar Tabela"), "npq_TOOLBAR_ADD_TABLE", 1,
                         &TfrmnpqDataModel::cmdAddTableClick);
    cmdRemoveTable = Button("cmdRemoveTable", 108, QStringLiteral("Remover Tabela"), "npq_TOOLBAR_REMOVE_TABLE", 1,
                            &TfrmnpqDataModel::cmdRemoveTableClick);
    cmdEditJoin = Button("cmdEditJoin", 166, QStringLiteral("Editar Junção"), "npq_TOOLBAR_EDIT_JOIN", 1,
                         &TfrmnpqDataModel::cmdEditJoinClick);
    cmdRemoveJoin = Button("cmdRemoveJoin", 190, QStringLiteral("Remover Junção"), "npq_TOOLBAR_REMOVE_JOIN", 1,
                           &TfrmnpqDataModel::cmdRemoveJoinClick);
    cmdRenameFields = Button("cmdRenameFields", 224, QStringLiteral("Renomear Campos"), "npq_TOOLBAR_RENAME_FIELDS",
                             1, &TfrmnpqDataModel::cmdRenameFieldsClick);
    cmdHelp = Button("cmdHelp", 596, QStringLiteral("Ajuda"), "npq_TOOLBAR_HELP", 1, &TfrmnpqDataModel::cmdHelpClick);

    npqJoinsEditor = new TnpqJoinsEditor(this);
    npqJoinsEditor->SetName(QStringLiteral("npqJoinsEditor"));
    npqJoinsEditor->SetParent(this);
    npqJoinsEditor->SetAlign(alClient);
    // The scroll range is larger than the window's 632 by 413, so tables can lie outside the
    // visible part.
    npqJoinsEditor->HorzScrollBar()->SetRange(1000);
    npqJoinsEditor->VertScrollBar()->SetRange(1000);

    Bevel1 = Line("Bevel1", bsLeftLine, 218, 4, 2, 26);
    cmdRenameTable = Button("cmdRenameTable", 132, QStringLiteral("Renomear Tabela"), "npq_TOOLBAR_RENAME_TABLE", 1,
                            &TfrmnpqDataModel::cmdRenameTableClick);
    Bevel2 = Line("Bevel2", bsLeftLine, 160, 4, 2, 26);
    cmdOpen = Button("cmdOpen", 27, QStringLiteral("Abrir"), "npq_TOOLBAR_OPEN", 2, &TfrmnpqDataModel::cmdOpenClick);
    cmdSave = Button("cmdSave", 51, QStringLiteral("Salvar"), "npq_TOOLBAR_SAVE", 2, &TfrmnpqDataModel::cmdSaveClick);
    Bevel3 = Line("Bevel3", bsLeftLine, 79, 4, 2, 26);
    cmdNew = Button("cmdNew", 3, QStringLiteral("Novo"), "npq_TOOLBAR_NEW", 2, &TfrmnpqDataModel::cmdNewClick);

    npqUtil::SetupToolbar(panToolbar);
    ExtendMenu();
    npqJoinsEditor->SetIsDataModel(true);
}

// The handlers point at methods of this form, while the buttons, the canvas and its menu entries
// are freed later by the base class. Clearing them first keeps an event raised during that
// teardown from reaching a form already half destroyed. popFileLine is left out because it has no
// handler.
TfrmnpqDataModel::~TfrmnpqDataModel() {
    OnCloseQuery.Clear();
    OnClose.Clear();
    OnResize.Clear();
    OnKeyDown.Clear();
    for (TMenuItem* Item : {popNew, popOpen, popSave, popSaveAs, popPrint}) {
        Item->OnClick.Clear();
    }
    for (TSpeedButton* B : {cmdAddTable, cmdRemoveTable, cmdEditJoin, cmdRemoveJoin, cmdRenameFields, cmdHelp,
                            cmdRenameTable, cmdOpen, cmdSave, cmdNew}) {
        B->OnClick.Clear();
    }
}

void TfrmnpqDataModel::ExtendMenu() {
    TMenuItem* Items = npqJoinsEditor->popMenu->Items();
    // The loop runs to the end, so the last separator wins; without one the new entries go to the
    // top. With separators at 2 and 5, the new line goes in at 5, Novo at 6 and Impressão at 10,
    // and the old separator moves to 11.
    int Position = 0;
    for (int I = 0; I < Items->Count(); ++I) {
        if (Items->Items(I)->Caption() == QLatin1String("-")) {
            Position = I;
        }
    }
    // Position is captured by reference and grows with each insertion, so the order of the calls
    // below is the order in the menu.
    const auto Item = [this, Items, &Position](TMenuItem*& Field, const QString& Caption,
                                               void (TfrmnpqDataModel::*Handler)(TObject*)) {
        // Owned by the canvas, as the menu's own entries.
        Field = new TMenuItem(npqJoinsEditor);
        Field->SetCaption(Caption);
        if (Handler != nullptr) {
            Field->OnClick = MakeEvent(this, Handler);
        }
        Items->Insert(Position++, Field);
    };
    Item(popFileLine, QStringLiteral("-"), nullptr);
    Item(popNew, QStringLiteral("Novo"), &TfrmnpqDataModel::cmdNewClick);
    Item(popOpen, QStringLiteral("Abrir"), &TfrmnpqDataModel::cmdOpenClick);
    Item(popSave, QStringLiteral("Salvar"), &TfrmnpqDataModel::cmdSaveClick);
    Item(popSaveAs, QStringLiteral("Salvar Como..."), &TfrmnpqDataModel::popSaveAsClick);
    Item(popPrint, QStringLiteral("Impressão..."), &TfrmnpqDataModel::popPrintClick);
}

TnpqModel* TfrmnpqDataModel::WorkingModel() const {
    return npqJoinsEditor->DataModel();
}

// Looks the property up by name in the owner's type information, so the form does not depend on
// the owner's class. No owner, no such property, a property that is not an object or an object of
// another class all give nullptr.
TnpqModel* TfrmnpqDataModel::ComponentModel() const {
    TComponent* Host = Owner();
    const TPropInfo* Prop = Host != nullptr ? rtl::GetPropInfo(Host, QStringLiteral("DataModel")) : nullptr;
    if (Prop == nullptr || Prop->Kind != tkClass) {
        return nullptr;
    }
    return dynamic_cast<TnpqModel*>(Prop->GetObject(Host));
}

// Load runs first and the table windows go only after it succeeds; a false or an exception leaves
// them standing. Redrawing is back on when this returns, before the caller rebuilds the canvas
// with LoadSchema.
template <class F>
bool TfrmnpqDataModel::Reload(F&& Load) {
    const TRedrawOff Off(npqJoinsEditor);
    if (!Load()) {
        return false;
    }
    npqJoinsEditor->ClearTables();
    return true;
}

bool TfrmnpqDataModel::FileNew(bool bConfirm, bool bClear) {
    // A No to the question also answers true here, so the changes are dropped and the new model
    // begins. Without a working model FileSave answers false and a confirmed New stops.
    if (bConfirm && !FileSave(false, true)) {
        return false;
    }
    npqJoinsEditor->ClearTables();
    if (TnpqSchema* Schema = npqJoinsEditor->Schema()) {
        // The joins go before the tables they connect.
        Schema->ClearJoins();
        Schema->ClearTables();
    }
    npqJoinsEditor->LoadSchema();
    // Set after the rebuild: the emptied model counts as unsaved, so the next New, Open or close
    // asks about it.
    npqJoinsEditor->IsChanged = true;
    if (bClear) {
        fFileName.clear();
    }
    return true;
}

bool TfrmnpqDataModel::FileOpen() {
    TnpqModel* Working = WorkingModel();
    if (Working == nullptr || !FileSave(false, true)) {
        return false;
    }
    if (Working->OnOpenDialog.Assigned()) {
        Working->OnOpenDialog(npqJoinsEditor);
        // Fetched after the event, so a model the handler has just put into the owner's property
        // is the one copied. The handler's result is expected in the component's model; when that
        // is missing or is the working model itself, there is nothing to copy and the canvas is
        // simply rebuilt.
        TnpqModel* Source = ComponentModel();
        Reload([&] {
            if (Source != nullptr && Source != Working) {
                Working->Assign(Source);
            }
            return true;
        });
    } else {
        TnpqModel* Source = ComponentModel();
        // The dialog works on a local name, so cancelling leaves fFileName alone.
        QString Chosen = fFileName;
        if (!nUtilArquivo::SelecionarArquivo(Chosen, FileFilter(), FileExt(), QString(),
                                             Source != nullptr ? Source->DefaultFolder : Working->DefaultFolder,
                                             false)) {
            return false;
        }
        // The file is read before anything goes: a file that cannot be read leaves the model, the
        // canvas and the file name as they were.
        if (!Reload([&] { return Working->LoadFromFile(Chosen); })) {
            return false;
        }
        fFileName = Chosen;
    }
    // Both branches have emptied the canvas by now; this builds it again from the loaded model,
    // which then has nothing to save.
    npqJoinsEditor->LoadSchema();
    npqJoinsEditor->IsChanged = false;
    return true;
}

// True means that the caller may go on, not that something was written: an unchanged canvas and a
// No both answer true, and after a No IsChanged stays set. The host's save event comes first when
// assigned; otherwise fSaveMethod chooses between a file and the component's model.
bool TfrmnpqDataModel::FileSave(bool bSaveAs, bool bConfirm) {
    TnpqModel* Working = WorkingModel();
    if (Working == nullptr) {
        return false;
    }
    TnpqModel* Target = ComponentModel();
    const bool HostSaves = Working->OnSaveDialog.Assigned();
    // Save As through the host asks no question. The component's model is brought up to date
    // before the event, so the handler can store either model; the event's second argument is true
    // for Save As and false for a plain save.
    if (bSaveAs && HostSaves) {
        if (Target != nullptr && Target != Working) {
            Target->Assign(Working);
        }
        Working->OnSaveDialog(npqJoinsEditor, true);
        npqJoinsEditor->IsChanged = false;
        return true;
    }
    if (!bSaveAs) {
        // Save As does not pass this test, so an unchanged model can still be written under
        // another name.
        if (!npqJoinsEditor->IsChanged) {
            return true;
        }
        if (HostSaves) {
            if (bConfirm) {
                const TModalResult Answer = AskYesNoCancel(QStringLiteral("Salvar mudanças?"));
                if (Answer == mrCancel) {
                    return false;
                }
                if (Answer == mrNo) {
                    return true;
                }
            }
            if (Target != nullptr && Target != Working) {
                Target->Assign(Working);
            }
            Working->OnSaveDialog(npqJoinsEditor, false);
            // The handler may have given the working model a name while saving, so the name is
            // copied again after the event.
            if (Target != nullptr) {
                Target->ModelName = Working->ModelName;
            }
            npqJoinsEditor->IsChanged = false;
            return true;
        }
        if (bConfirm) {
            // The substitute serves the question alone; fFileName stays blank, which sends the
            // save below to the file dialog.
            const QString Name = npqUtil::IsBlank(fFileName) ? QStringLiteral("Sem Título") : fFileName;
            const TModalResult Answer = AskYesNoCancel(QStringLiteral("Salvar mudanças para:") + Name);
            if (Answer == mrCancel) {
                return false;
            }
            if (Answer == mrNo) {
                return true;
            }
        }
    }
    try {
        // Save As picks a file even when fSaveMethod is npqSaveForm. A plain save asks for a name
        // just when it goes to a file and has none yet; with a name it writes straight to that
        // file, and in form mode it assigns to the component's model.
        if (bSaveAs || (fSaveMethod == npqSaveFile && npqUtil::IsBlank(fFileName))) {
            QString Chosen = fFileName;
            if (!nUtilArquivo::SelecionarArquivo(Chosen, FileFilter(), FileExt(), QStringLiteral("Salvar Como"),
                                                 Working->DefaultFolder, true)) {
                return false;
            }
            if (!Working->SaveToFile(Chosen)) {
                return false;
            }
            // Taken over after the write succeeded, so a failed Save As keeps the former name.
            fFileName = Chosen;
        } else if (fSaveMethod == npqSaveFile) {
            if (!Working->SaveToFile(fFileName)) {
                return false;
            }
        } else {
            if (Target == nullptr) {
                return false;
            }
            if (Target != Working) {
                Target->Assign(Working);
            }
        }
    } catch (const Exception& E) {
        ShowError(E.Message());
        return false;
    }
    npqJoinsEditor->IsChanged = false;
    return true;
}

void TfrmnpqDataModel::PrintModel() {
    TBrush* Brush = npqJoinsEditor->JoinsCanvas()->Brush();
    // Puts silver back even when printing raises. The colour is fixed, not the one found before.
    struct TSilverAgain {
        TBrush* Brush;
        ~TSilverAgain() { Brush->SetColor(clSilver); }
    } Again{Brush};
    Brush->SetColor(clWhite);
    Print();
}

void TfrmnpqDataModel::ShowHelp() {
    if (TnpqModel* Model = WorkingModel()) {
        Model->ShowHelp(npqHelpQuery, 5);
    }
}

void TfrmnpqDataModel::cmdNewClick(TObject*) {
    FileNew(true, true);
}

void TfrmnpqDataModel::cmdOpenClick(TObject*) {
    FileOpen();
}

void TfrmnpqDataModel::cmdSaveClick(TObject*) {
    // The click itself is the answer, so no question is asked; an unnamed model still brings up
    // the file dialog.
    FileSave(false, false);
}

void TfrmnpqDataModel::popSaveAsClick(TObject*) {
    FileSave(true, false);
}

void TfrmnpqDataModel::popPrintClick(TObject*) {
    PrintModel();
}

void TfrmnpqDataModel::cmdAddTableClick(TObject*) {
    npqJoinsEditor->SetAddTableStatus(npqDialogShow);
}

void TfrmnpqDataModel::cmdRemoveTableClick(TObject*) {
    npqJoinsEditor->RemoveTable();
}

void TfrmnpqDataModel::cmdRenameTableClick(TObject*) {
    npqJoinsEditor->ShowRenameEditor();
}

void TfrmnpqDataModel::cmdEditJoinClick(TObject*) {
    npqJoinsEditor->ShowJoinsEditor(true);
}

void TfrmnpqDataModel::cmdRemoveJoinClick(TObject*) {
    npqJoinsEditor->RemoveJoin();
}

void TfrmnpqDataModel::cmdRenameFieldsClick(TObject*) {
    npqJoinsEditor->ShowFieldsEditor();
}

void TfrmnpqDataModel::cmdHelpClick(TObject*) {
    ShowHelp();
}

void TfrmnpqDataModel::FormCloseQuery(TObject*, bool& CanClose) {
    // A nested close request returns with CanClose as it came, so the questions are not asked
    // twice.
    if (FDecidingClose) {
        return;
    }
    FDecidingClose = true;
    struct TDone {
        bool& Flag;
        ~TDone() { Flag = false; }
    } Done{FDecidingClose};
    CanClose = FileSave(false, true);
    // In form mode this question follows whatever FileSave answered. Yes gives mrOk, on which the
    // opener takes the working model, and No gives mrCancel, on which it does not; both need a
    // close that FileSave allowed.
    if (fSaveMethod == npqSaveForm) {
        const TModalResult Answer = AskYesNoCancel(QStringLiteral("Salvar mudanças para o Modelo de Dados atual?"));
        if (Answer == mrCancel) {
            CanClose = false;
        } else if (CanClose) {
            // A refused close keeps no result, so the answer cannot close the window later.
            SetModalResult(Answer == mrYes ? mrOk : mrCancel);
        }
    } else if (CanClose) {
        // Outside form mode a close that FileSave allows reports mrOk, also after a No to the save
        // question.
        SetModalResult(mrOk);
    }
}

void TfrmnpqDataModel::FormClose(TObject*, TCloseAction& Action) {
    npqJoinsEditor->SetAddTableStatus(npqDialogClose);
    // Hidden, not freed: the creator owns the form and still reads its modal result, as Execute
    // does through its smart pointer.
    Action = caHide;
}

bool TfrmnpqDataModel::WidgetEvent(QObject* Watched, QEvent* Event) {
    const bool Handled = inherited::WidgetEvent(Watched, Event);
    // Minimising changes no size here, so the state change resizes as well.
    if (Watched == Widget() && Event->type() == QEvent::WindowStateChange) {
        // Restoring the window comes through here too; FormResize then finds it not minimised and
        // does nothing.
        OnResize(this);
    }
    return Handled;
}

void TfrmnpqDataModel::FormResize(TObject*) {
    // Either source is enough, the form's own state or that of the Qt widget. The add-table window
    // is closed along with the minimised form, and restoring does not bring it back here.
    const bool Minimised = WindowState() == wsMinimized || (Widget() != nullptr && Widget()->isMinimized());
    if (Minimised && npqJoinsEditor->AddTableStatus() == npqDialogShow) {
        npqJoinsEditor->SetAddTableStatus(npqDialogClose);
    }
}

void TfrmnpqDataModel::FormKeyDown(TObject*, Word& Key, TShiftState Shift) {
    if (Key == VK_F1 && Shift.Empty()) {
        // A zero key marks the stroke as handled, so it goes no further. F1 with Shift, Ctrl or
        // Alt is left alone.
        Key = 0;
        ShowHelp();
    }
}
