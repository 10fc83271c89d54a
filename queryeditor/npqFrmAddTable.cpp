/*
 * Shows a database list above a table list and hands the chosen table to the joins editor that
 * owns the form. All real work goes through that owner: table names come from its data model, a
 * double click calls its drop handler, and closing is reported back to it. With any other owner
 * the window still opens, but these actions do nothing.
 */
#include "queryeditor/npqFrmAddTable.h"

#include <QListWidget>
#include <QWidget>

#include "platform/classes/StringList.h"
#include "platform/os/Keys.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Drag.h"
#include "platform/widgets/Menus.h"
#include "platform/widgets/StdCtrls.h"
#include "query/npqClass.h"
#include "queryeditor/npqJoinsEditor.h"
#include "viewer/npqUtil.h"

TARNEX_IMPLEMENT_CLASS(TfrmnpqAddTable) {}

TfrmnpqAddTable::TfrmnpqAddTable(TComponent* AOwner) : TForm(AOwner) {
    SetName(QStringLiteral("frmnpqAddTable"));
    SetCaption(QStringLiteral("Adicionar Tabela"));
    SetBorderStyle(bsSizeToolWin);
    SetBorderIcons(TBorderIcons{biSystemMenu, biMinimize});
    SetPosition(poDesigned);
    SetKeyPreview(true);
    pnlMain = new TPanel(this);
    pnlMain->SetName(QStringLiteral("pnlMain"));
    pnlMain->SetParent(this);
    pnlMain->SetCaption(QString());
    cmbDatabase = new TComboBox(this);
    cmbDatabase->SetName(QStringLiteral("cmbDatabase"));
    cmbDatabase->SetParent(pnlMain);
    cmbDatabase->SetStyle(csDropDownList);
    cmbDatabase->SetBounds(npqUtil::ScaleToScreen(6), npqUtil::ScaleToScreen(6), 100, 21);
    cmbDatabase->OnChange = MakeEvent(this, &TfrmnpqAddTable::cmbDatabaseClick);
    lstTables = new TListBox(this);
    lstTables->SetName(QStringLiteral("lstTables"));
    lstTables->SetParent(pnlMain);
    lstTables->SetBounds(npqUtil::ScaleToScreen(6), npqUtil::ScaleToScreen(33), 100, 100);
    lstTables->OnMouseDown = MakeEvent(this, &TfrmnpqAddTable::lstTablesMouseDown);
    lstTables->OnDblClick = MakeEvent(this, &TfrmnpqAddTable::lstTablesDblClick);
    // The list takes its own drag back (and ends it there).
    lstTables->OnDragOver = [this](TObject*, TObject* Source, Integer, Integer, TDragState, bool& Accept) {
        Accept = Source == lstTables;
    };
    lstTables->OnDragDrop = [](TObject*, TObject*, Integer, Integer) {};

    popMenu = new TPopupMenu(this);
    popMenu->SetName(QStringLiteral("popMenu"));
    // Stores the new item in Field and binds Handler to the form; a null Handler, as the
    // separators have, gives an empty event.
    const auto Item = [this](TMenuItem*& Field, const char* Name, const QString& Caption,
                             void (TfrmnpqAddTable::*Handler)(TObject*)) {
        Field = npqUtil::NewMenuItem(this, popMenu->Items(), Name, Caption,
                                     Handler != nullptr ? MakeEvent(this, Handler) : TNotifyEvent());
    };
    // Takes the pointers of both separators, which are not needed again.
    TMenuItem* Line = nullptr;
    Item(mnuStayOnTop, "mnuStayOnTop", QStringLiteral("&Sempre visível"), &TfrmnpqAddTable::mnuStayOnTopClick);
    Item(mnuHide, "mnuHide", QStringLiteral("Oculto"), &TfrmnpqAddTable::mnuHideClick);
    Item(Line, nullptr, QStringLiteral("-"), nullptr);
    Item(mnuSystemTables, "mnuSystemTables", QStringLiteral("Tabelas do sistema"),
         &TfrmnpqAddTable::mnuSystemTablesClick);
    Item(Line, nullptr, QStringLiteral("-"), nullptr);
    Item(mnuHelp, "mnuHelp", QStringLiteral("&Ajuda"), &TfrmnpqAddTable::mnuHelpClick);
    // The check mark is set by hand because SetStayOnTop changes the flag and the window but not
    // the menu item.
    mnuStayOnTop->SetChecked(true);
    SetStayOnTop(true);

    OnResize = MakeEvent(this, &TfrmnpqAddTable::FormResize);
    OnKeyDown = MakeEvent(this, &TfrmnpqAddTable::FormKeyDown);
    OnClose = MakeEvent(this, &TfrmnpqAddTable::FormClose);
    SetWidth(npqUtil::ScaleToScreen(198));
    SetHeight(npqUtil::ScaleToScreen(318));
    // Called directly so that the first layout does not depend on a resize event having been
    // raised.
    FormResize(this);
    SetLeft(rtl::Screen().Width() - Width());
    SetTop((rtl::Screen().Height() - Height()) / 2);
}

TfrmnpqAddTable::~TfrmnpqAddTable() {
    // Handlers bound to this object are detached before the base destructors run, so an event
    // raised during teardown cannot reach members that are already gone.
    cmbDatabase->OnChange.Clear();
    lstTables->OnMouseDown.Clear();
    lstTables->OnDblClick.Clear();
    lstTables->OnDragOver.Clear();
    lstTables->OnDragDrop.Clear();
    OnResize.Clear();
    OnKeyDown.Clear();
    OnClose.Clear();
}

TnpqJoinsEditor* TfrmnpqAddTable::JoinsEditor() const {
    // Null when the owner is missing or of another class, so each caller tests the result.
    return dynamic_cast<TnpqJoinsEditor*>(Owner());
}

void TfrmnpqAddTable::FormResize(TObject*) {
    const Integer Margin = npqUtil::ScaleToScreen(4);
    // Unscaled, a client width of 190 gives a panel of 182 and lists of 170, which leaves 6 on
    // both sides of them.
    pnlMain->SetBounds(Margin, Margin, ClientWidth() - 2 * Margin, ClientHeight() - 2 * Margin);
    const Integer Inner = pnlMain->Width() - npqUtil::ScaleToScreen(12);
    cmbDatabase->SetWidth(Inner);
    lstTables->SetWidth(Inner);
    // The list starts at 33 and stops 6 above the panel's lower edge: a panel 282 high gives a
    // list of 243.
    lstTables->SetHeight(pnlMain->Height() - (lstTables->Top() + npqUtil::ScaleToScreen(6)));
}

void TfrmnpqAddTable::cmbDatabaseClick(TObject*) {
    TnpqJoinsEditor* Joins = JoinsEditor();
    // Clearing the list comes after these tests, so a call without a selected database or a data
    // model leaves the old tables in place.
    if (cmbDatabase->Items()->Count() == 0 || Joins == nullptr || !Joins->IsDataModel() ||
        Joins->DataModel() == nullptr || cmbDatabase->ItemIndex() < 0) {
        return;
    }
    // Held until the handler returns, on the error path as well.
    TCursorGuard Wait(crHourGlass);
    lstTables->Items()->Clear();
    // Filled aside and sorted once; on an error the names got so far stay.
    TStringList Names;
    try {
        Joins->DataModel()->GetTableNames(cmbDatabase->Items()->Strings(cmbDatabase->ItemIndex()), QString(), true,
                                          mnuSystemTables->Checked(), &Names);
    } catch (const Exception& E) {
        Names.Sort();
        lstTables->Items()->Assign(Names);
        npqUtil::ShowMessageDlg(E.Message(), mtError, TMsgDlgButtons{mbOK});
        return;
    }
    Names.Sort();
    lstTables->Items()->Assign(Names);
}

void TfrmnpqAddTable::lstTablesMouseDown(TObject*, TMouseButton Button, TShiftState, Integer X, Integer Y) {
    if (Button == mbRight) {
        // X and Y are relative to the list's viewport while the popup menu is placed in screen
        // coordinates.
        QPoint At(X, Y);
        if (QListWidget* W = lstTables->ListWidget()) {
            At = W->viewport()->mapToGlobal(At);
        }
        popMenu->Popup(At.x(), At.y());
        return;
    }
    TStrings* Items = lstTables->Items();
    // Row 0 alone is examined, so an error text blocks dragging if it stands in the first line.
    if (Button == mbLeft && Items->Count() > 0 && !Items->Strings(0).contains(QStringLiteral("Erro: "))) {
        lstTables->BeginDrag(false);
    }
}

void TfrmnpqAddTable::lstTablesDblClick(TObject*) {
    // The first press of a double click may already have begun a drag. It is cancelled so that the
    // same table is not dropped a second time.
    if (rtl::Dragging()) {
        rtl::CancelDrag();
    }
    if (lstTables->ItemIndex() < 0) {
        return;
    }
    if (TnpqJoinsEditor* Joins = JoinsEditor()) {
        // The list is passed as the drag source, so the editor sees this as a drop from the list.
        Joins->DragDropEvent(this, lstTables, 10, 10);
    }
}

void TfrmnpqAddTable::SetStayOnTop(bool Value) {
    FStayOnTop = Value;
    npqUtil::SetFormStayOnTop(this, Value);
}

void TfrmnpqAddTable::mnuStayOnTopClick(TObject*) {
    FStayOnTop = npqUtil::ToggleFormStayOnTop(this, mnuStayOnTop);
}

void TfrmnpqAddTable::mnuHideClick(TObject*) {
    Close();
}

void TfrmnpqAddTable::mnuSystemTablesClick(TObject*) {
    // The table list is not reloaded here; the new state counts the next time cmbDatabaseClick
    // runs.
    mnuSystemTables->SetChecked(!mnuSystemTables->Checked());
}

void TfrmnpqAddTable::mnuHelpClick(TObject*) {
    TnpqJoinsEditor* Joins = JoinsEditor();
    if (Joins != nullptr && Joins->DataModel() != nullptr) {
        Joins->DataModel()->ShowHelp(npqHelpQuery, 1015);
    }
}

void TfrmnpqAddTable::FormKeyDown(TObject*, Word& Key, TShiftState) {
    if (Key == VK_F1) {
        // A zero key marks F1 as handled, so it goes no further.
        Key = 0;
        mnuHelpClick(mnuHelp);
    }
}

void TfrmnpqAddTable::FormClose(TObject*, TCloseAction& Action) {
    if (!IsClosing) {
        // Set before the editor is told, so a close triggered from inside SetAddTableStatus does
        // not report a second time.
        IsClosing = true;
        if (TnpqJoinsEditor* Joins = JoinsEditor()) {
            Joins->SetAddTableStatus(npqDialogClose);
        }
    }
    // The form frees itself after closing: it must have been created with new, and pointers to it
    // are dead afterwards.
    Action = caFree;
}
