/*
 * Puts a paged word-processor editor on a data-bound frame and ties a tool bar, two rulers, the
 * default actions and a page dialog to it. The constructor makes the editor first, because the
 * helpers are then pointed at it through SetRtfEdit. Data source, field and text go both to the
 * base frame and to the editor, while reads are answered by the editor alone. Key presses with
 * Ctrl change the writing attributes, and FrameResize arranges the bars around the place the base
 * gave the editor.
 */
#include "frames/nFraCtrlDBRichEditEditor_U.h"

#include <QFileInfo>
#include <algorithm>

#include "platform/db/Fields.h"
#include "platform/os/Keys.h"
#include "platform/os/UserInteraction.h"
#include "platform/widgets/WPRichText.h"
#include "ui/nLabel_U.h"

namespace {
constexpr Integer AlturaBarra = 57;
// Serves twice: as the height of the horizontal ruler and as the width of the vertical one.
// FrameResize also recognises its own earlier layout by this distance.
constexpr Integer AlturaRegua = 26;
}  // namespace

TARNEX_IMPLEMENT_CLASS(TnFraCtrlDBRichEditEditor) {}

TnFraCtrlDBRichEditEditor::TnFraCtrlDBRichEditEditor(TComponent* AOwner) : TnFraMultiText(AOwner) {
    SetBounds(Left(), Top(), 1050, 397);
    DBWPRichText = new TDBWPRichText(this);
    DBWPRichText->SetName(QStringLiteral("DBWPRichText"));
    DBWPRichText->SetParent(this);
    DBWPRichText->SetServiceClipboard(true);
    DBWPRichText->SetHideSelection(false);
    DBWPRichText->SetLayoutMode(wplayFullLayout);
    DBWPRichText->SetPaperColor(clWhite);
    DBWPRichText->SetPageOffset(144);
    DBWPRichText->SetPageGap(144);
    DBWPRichText->OnKeyDown = MakeEvent(this, &TnFraCtrlDBRichEditEditor::DBWPRichTextKeyDown);
    DBWPRichText->OnMailMergeGetText = MakeEvent(this, &TnFraCtrlDBRichEditEditor::DBWPRichTextMailMergeGetText);
    nLabel->SetFocusControl(DBWPRichText);
    WPToolBar = new TWPToolBar(this);
    WPToolBar->SetName(QStringLiteral("WPToolBar"));
    WPToolBar->SetParent(this);
    WPRuler = new TWPRuler(this);
    WPRuler->SetName(QStringLiteral("WPRuler"));
    WPRuler->SetParent(this);
    WPVertRuler = new TWPVertRuler(this);
    WPVertRuler->SetName(QStringLiteral("WPVertRuler"));
    WPVertRuler->SetParent(this);
    WPLanguageControl = new TWPLanguageControl(this);
    WPLanguageControl->SetName(QStringLiteral("WPLanguageControl"));
    WPLanguageControl->SetLanguage(QStringLiteral("BR"));
    WPDefaultActions1 = new TWPDefaultActions(this);
    WPDefaultActions1->SetName(QStringLiteral("WPDefaultActions1"));
    WPPagePropDlg1 = new TWPPagePropDlg(this);
    WPPagePropDlg1->SetName(QStringLiteral("WPPagePropDlg1"));
    WPToolBar->SetRtfEdit(DBWPRichText);
    WPRuler->SetRtfEdit(DBWPRichText);
    WPVertRuler->SetRtfEdit(DBWPRichText);
    WPDefaultActions1->SetRtfEdit(DBWPRichText);
    WPPagePropDlg1->SetRtfEdit(DBWPRichText);
    SetDocumentName(QStringLiteral("Documento"));
    // Copy and paste of the default actions take the platform's keys; the others keep theirs.
    TActionList* Lista = DBWPRichText->ActionList();
    // A null list gives no iterations, and entries that are not TCustomAction are skipped. The two
    // actions are found by component name, so a renamed action would silently keep its former
    // shortcut.
    for (int I = 0; Lista != nullptr && I < Lista->ActionCount(); ++I) {
        auto* A = dynamic_cast<TCustomAction*>(Lista->Actions(I));
        if (A == nullptr) {
            continue;
        }
        if (A->Name() == QStringLiteral("WPACopy1")) {
            A->SetShortCut(rtl::TextToShortCut(QStringLiteral("Ctrl+C")));
        } else if (A->Name() == QStringLiteral("WPAPaste1")) {
            A->SetShortCut(rtl::TextToShortCut(QStringLiteral("Ctrl+V")));
        }
    }
    // The width is handed over before FrameResize computes the editor's width anew, so it is the
    // one the editor had without the rulers.
    SetInicialWidth(DBWPRichText->Width());
    FrameResize();
}

TnFraCtrlDBRichEditEditor::~TnFraCtrlDBRichEditEditor() = default;

TFont* TnFraCtrlDBRichEditEditor::GetFonteControle() const {
    return DBWPRichText->Font();
}

TWinControl* TnFraCtrlDBRichEditEditor::GetControl() const {
    return DBWPRichText;
}

TField* TnFraCtrlDBRichEditEditor::Field() const {
    return DBWPRichText->Field();
}

TDataSource* TnFraCtrlDBRichEditEditor::DataSource() const {
    return DBWPRichText->DataSource();
}

void TnFraCtrlDBRichEditEditor::SetDataSource(TDataSource* Value) {
    TnFraMultiText::SetDataSource(Value);
    DBWPRichText->SetDataSource(Value);
}

void TnFraCtrlDBRichEditEditor::SetarField(TField* AField) {
    // A null field becomes an empty field name, which unbinds the editor from its column. The
    // editor is bound before the base is told of the field.
    DBWPRichText->SetDataField(AField != nullptr ? AField->FieldName() : QString());
    TnFraMultiText::SetarField(AField);
}

void TnFraCtrlDBRichEditEditor::Configurar() {
    TnFraMultiText::Configurar();
    // The result is used without a null test, so a definition must be available when this runs.
    // The three assignments replace the editor's handlers, even with empty ones.
    TnFieldDefinicao* Def = FieldDefinicaoValido();
    DBWPRichText->OnExit = Def->OnExit;
    DBWPRichText->OnEnter = Def->OnEnter;
    DBWPRichText->OnChange = Def->OnChange;
    FrameResize();
}

TNotifyEvent TnFraCtrlDBRichEditEditor::ControlOnChange() const {
    return DBWPRichText->OnChange;
}

QString TnFraCtrlDBRichEditEditor::GetFrameText() const {
    return DBWPRichText->Text();
}

void TnFraCtrlDBRichEditEditor::SetFrameText(const QString& Value) {
    TnFraMultiText::SetFrameText(Value);
    nFraCtrlDB::EscreverPeloLink(DBWPRichText, Value);
}

void TnFraCtrlDBRichEditEditor::SetDocumentName(const QString& AName) {
    FFileName = AName;
    // The caption takes only the last part of the path: "docs/a.rtf" shows as "a.rtf" followed by
    // the title, while FFileName keeps the full path. Both values go into one arg call, so a "%2"
    // inside a file name is not taken for a placeholder.
    FCaption = QStringLiteral("%1 - %2").arg(QFileInfo(AName).fileName(), rtl::ApplicationTitle());
}

void TnFraCtrlDBRichEditEditor::FrameResize() {
    TnFraMultiText::FrameResize();
    // WPVertRuler is created after the tool bar and the horizontal ruler, so testing it covers
    // those two as well. A resize that comes during construction ends here.
    if (DBWPRichText == nullptr || WPVertRuler == nullptr) {
        return;
    }
    // The base places the editor in the control's column; the bars and rulers share it.
    const Integer L = WPVertRuler->Left() == DBWPRichText->Left() - AlturaRegua ? WPVertRuler->Left()
                                                                                 : DBWPRichText->Left();
    // L must stay the same over repeated calls. With the editor at 80, L is 80, the ruler goes to
    // 80 and the editor to 106; on the next call 80 equals 106 - 26, so L is 80 again instead of
    // drifting right by 26. The minimum of 27 leaves the editor at least one pixel: 1050 - 80
    // gives W 970 and an editor 944 wide.
    const Integer W = std::max<Integer>(AlturaRegua + 1, ClientWidth() - L);
    WPToolBar->SetBounds(L, 0, W, AlturaBarra);
    WPRuler->SetBounds(L + AlturaRegua, AlturaBarra, W - AlturaRegua, AlturaRegua);
    const Integer Topo = AlturaBarra + AlturaRegua;
    const Integer H = std::max<Integer>(0, ClientHeight() - Topo);
    WPVertRuler->SetBounds(L, Topo, AlturaRegua, H);
    DBWPRichText->SetBounds(L + AlturaRegua, Topo, W - AlturaRegua, H);
}

void TnFraCtrlDBRichEditEditor::DBWPRichTextKeyDown(TObject*, Word& Key, TShiftState Shift) {
    // Ctrl with a letter alone: Tab and Ctrl+Enter keep their meaning in the editor.
    if (Shift != TShiftState{ssCtrl}) {
        return;
    }
    TWPWritingAttributes* A = DBWPRichText->WritingAttributes();
    // BeginChange is asked before the attributes are touched; when it refuses, the style stays as
    // it was.
    const auto Alternar = [&](TFontStyle Estilo) {
        if (!DBWPRichText->BeginChange()) {
            return;
        }
        if (A->HasStyle(Estilo)) {
            A->RemoveStyle(Estilo);
        } else {
            A->AddStyle(Estilo);
        }
    };
    const auto Alinhar = [&](TParaAlignment Valor) {
        if (DBWPRichText->BeginChange()) {
            A->SetAlignment(Valor);
        }
    };
    // Key holds a virtual key code, which for letters equals the upper-case character, so no
    // lower-case labels are needed.
    switch (Key) {
        case 'B':
            Alternar(fsBold);
            break;
        case 'I':
            Alternar(fsItalic);
            break;
        case 'U':
            Alternar(fsUnderline);
            break;
        case 'L':
            Alinhar(paLeftJustify);
            break;
        case 'E':
            Alinhar(paCenter);
            break;
        case 'R':
            Alinhar(paRightJustify);
            break;
        case 'J':
            Alinhar(paJustify);
            break;
        default:
            return;
    }
    // Reached only after one of the seven letters; the default branch has already returned.
    DBWPRichText->ShowFocusValues();
}

void TnFraCtrlDBRichEditEditor::DBWPRichTextMailMergeGetText(TObject*, const QString& FieldName, QString& Text) {
    Text = FieldName;
}
