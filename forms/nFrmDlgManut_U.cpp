/*
 * Lets the user choose which records a bulk change covers and which fields it touches. Configurar
 * prepares the form once: CriarFiltro builds the filter frames on the first page and restores
 * their texts, then CarregarCampos fills the check list on the second and fixes key and required
 * fields as checked. Filtro and CamposMarcados then give the caller the condition and the field
 * names; the change itself is not made here. Closing with OK needs at least one checked field, and
 * GravarDadosIni stores both the marks and the filter texts.
 */
#include "forms/nFrmDlgManut_U.h"

#include <QFont>
#include <QListWidget>
#include <QListWidgetItem>
#include <memory>

#include "core/nUtil/Textos.h"
#include "core/nUtilArquivo/Ini.h"
#include "data/connection/nDMConexao_U.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nDMClientDataSet_U.h"
#include "data/datasets/nDataSetHelper_U.h"
#include "data/util/nFraControleIntf.h"
#include "data/util/nUtilDB/Filtros.h"
#include "datamodules/nGanchosFrame.h"
#include "forms/nUtilForm.h"
#include "platform/classes/IniFile.h"
#include "platform/db/DataSet.h"
#include "platform/db/Params.h"
#include "platform/rtl/Exceptions.h"
#include "platform/widgets/StdCtrls.h"
#include "ui/nButton_U.h"
#include "ui/nCheckListBox_U.h"
#include "ui/nLabel_U.h"
#include "ui/nPageControl_U.h"
#include "ui/nPopupMenu_U.h"
#include "ui/nScrollBox_U.h"

TARNEX_IMPLEMENT_CLASS(TnFrmDlgManut) {
    P.Method("nBtnClearClick", &TnFrmDlgManut::nBtnClearClick);
    P.Method("menMarcarTodosClick", &TnFrmDlgManut::menMarcarTodosClick);
    P.Method("menDesmarcarTodosClick", &TnFrmDlgManut::menDesmarcarTodosClick);
    P.Method("menInverterSeleoClick", &TnFrmDlgManut::menInverterSeleoClick);
}

namespace {

const char* const MsgNenhumCampo =
    "É necessário selecionar pelo menos um campo para efetuar a manutenção dos valores.";

TnClientDataSet* DataSetDe(TnDMClientDataSet* DM) {
    // Passes a missing module on as a null dataset instead of dereferencing it.
    return DM != nullptr ? DM->nClientDataSet : nullptr;
}

}  // namespace

TnFrmDlgManut::TnFrmDlgManut(TComponent* AOwner, TnAction* _AAction) : TnFrmDlgPageControl(AOwner, _AAction) {
    NomearUnico(QStringLiteral("nFrmDlgManut"));
    SetCaption(QString::fromUtf8("Manutenção"));
    SetBorderStyle(bsSizeable);
    SetClientWidth(520);
    SetClientHeight(420);

    nLbAjuda->SetCaption(QStringLiteral("Selecione os campos que deseja efetuar as alterações"));

    nBtnClear = new TnButton(this);
    nBtnClear->SetName(QStringLiteral("nBtnClear"));
    nBtnClear->SetParent(pButtons);
    nBtnClear->SetCaption(QStringLiteral("Limpar"));
    // The buttons are placed from right to left, each 81 (75 wide plus a gap of 6) before its
    // neighbour. With Cancel at 439, "Limpar" goes to 358 and OK to 277, so "Limpar" must be
    // placed before OK is moved.
    nBtnClear->SetBounds(nBtnCancel->Left() - 81, 4, 75, 25);
    nBtnClear->SetAnchors(TAnchors{akRight, akBottom});
    nBtnClear->OnClick = MakeEvent(this, &TnFrmDlgManut::nBtnClearClick);
    nBtnOk->SetLeft(nBtnClear->Left() - 81);
    // Tab order follows the new left-to-right order: OK, "Limpar", Cancel.
    nBtnOk->SetTabOrder(0);
    nBtnClear->SetTabOrder(1);
    nBtnCancel->SetTabOrder(2);
    // Measured after OK has moved, because the help text must end before the leftmost button.
    nLbAjuda->SetWidth(nBtnOk->Left() - nLbAjuda->Left() - 6);

    TabSheetFiltro = new TTabSheet(this);
    TabSheetFiltro->SetName(QStringLiteral("TabSheetFiltro"));
    TabSheetFiltro->SetPageControl(nPageControl);
    TabSheetFiltro->SetCaption(QString::fromUtf8("Filtro para Manutenção (&1)"));
    nScrollBoxFiltro = new TnScrollBox(this);
    nScrollBoxFiltro->SetName(QStringLiteral("nScrollBoxFiltro"));
    nScrollBoxFiltro->SetParent(TabSheetFiltro);
    nScrollBoxFiltro->SetAlign(alClient);

    TabSheetFields = new TTabSheet(this);
    TabSheetFields->SetName(QStringLiteral("TabSheetFields"));
    TabSheetFields->SetPageControl(nPageControl);
    TabSheetFields->SetCaption(QString::fromUtf8("Campos para manutenção (&2)"));

    // Must exist before the first call of Item, which adds to it through the member.
    nPopupMenu = new TnPopupMenu(this);
    nPopupMenu->SetName(QStringLiteral("nPopupMenu"));
    const auto Item = [this](const char* ANome, const char* ACaption, void (TnFrmDlgManut::*AClick)(TObject*)) {
        auto* M = new TMenuItem(this);
        M->SetName(QString::fromLatin1(ANome));
        M->SetCaption(QString::fromUtf8(ACaption));
        M->OnClick = MakeEvent(this, AClick);
        nPopupMenu->Items()->Add(M);
        return M;
    };
    menMarcarTodos = Item("menMarcarTodos", "Marcar Todos", &TnFrmDlgManut::menMarcarTodosClick);
    menInverterSeleo = Item("menInverterSeleo", "Inverter Seleção", &TnFrmDlgManut::menInverterSeleoClick);
    menDesmarcarTodos = Item("menDesmarcarTodos", "Desmarcar Todos", &TnFrmDlgManut::menDesmarcarTodosClick);

    nListManut = new TnCheckListBox(this);
    nListManut->SetName(QStringLiteral("nListManut"));
    nListManut->SetParent(TabSheetFields);
    nListManut->SetAlign(alClient);
}

QString TnFrmDlgManut::SecaoFiltro() const {
    // The suffix differs from the ".Filtro" of the ordinary filter dialog, so the two do not
    // overwrite each other's texts. A module named DMClientes gives "DMClientes.FiltroManut".
    return (nDMClientDataSet() != nullptr ? nDMClientDataSet()->Name() : QString()) + QStringLiteral(".FiltroManut");
}

void TnFrmDlgManut::Configurar() {
    TnDMClientDataSet* DM = nDMClientDataSet();
    // A plain flag: once set, later calls return here and keep the user's marks and texts, even
    // for another module.
    if (DM == nullptr || FConfigurado) {
        return;
    }
    // Set before the work starts, so a nested call during the setup returns at the test above.
    FConfigurado = true;
    // The form is hidden while the frames are created. The earlier state is remembered rather than
    // assumed, so a form that was not yet showing stays hidden.
    const bool Visivel = Visible();
    SetVisible(false);
    try {
        CriarFiltro();
    } catch (...) {
        SetVisible(Visivel);
        throw;
    }
    SetVisible(Visivel);
    SetCaption(QString::fromUtf8("Manutenção: ") + TnDataSetHelper::GetCaption(DataSetDe(DM)));
    CarregarCampos();
}

void TnFrmDlgManut::CriarFiltro() {
    TnClientDataSet* CDS = DataSetDe(nDMClientDataSet());
    nGanchosFrame::CriarControlsFraFieldsDlg(CDS, this, nScrollBoxFiltro, ntcdNao, false, true, true);
    TParams* Selecao = nullptr;
    if (nDMConexao_U::nDMConexao != nullptr && nDMConexao_U::nDMConexao->DMSelecao() != nullptr) {
        Selecao = nUtilForm::GanchoParametrosSelecao(nDMConexao_U::nDMConexao->DMSelecao());
    }
    // Null means the ini could not be opened. The filter still works then, just without restored
    // texts.
    std::unique_ptr<TMemIniFile> Ini;
    try {
        Ini = nUtilArquivo::AbrirIniPrograma();
    } catch (const Exception&) {
        Ini.reset();
    }
    const QString Secao = SecaoFiltro();
    for (TControl* Fra : nGanchosFrame::FramesDe(nScrollBoxFiltro)) {
        auto* F = dynamic_cast<InFraControle*>(Fra);
        if (F == nullptr || F->Field() == nullptr) {
            continue;
        }
        QString Chaves = F->FieldDefinicao() != nullptr ? F->FieldDefinicao()->LinkLookupKeyFields() : QString();
        F->Field()->SetKeyFields(nUtil::RetirarUltimoToken(Chaves, QStringLiteral(";")));
        // A text that cannot be read or shown leaves the frame empty.
        try {
            // Visible frames, and hidden ones when there are no selection parameters, take the
            // saved text. Other hidden frames take the parameter named by their definition's
            // Dicionario and stay untouched without a match.
            if (F->Visivel() || Selecao == nullptr) {
                if (Ini != nullptr) {
                    nGanchosFrame::GanchoSetarTextoFrame(Fra, Ini->ReadString(Secao, F->Field()->FieldName(), QString()));
                }
            } else {
                TnFieldDefinicao* Def = F->FieldDefinicao();
                TParam* P = Def != nullptr ? Selecao->FindParam(Def->Dicionario()) : nullptr;
                if (P != nullptr) {
                    nGanchosFrame::GanchoSetarTextoFrame(Fra, P->AsString());
                }
            }
            // A text the frame keeps but its field cannot take would break the filter later.
            InFraControle* Ultimo = nullptr;
            // A trial run for this one frame: the condition is thrown away and only an exception
            // matters. It uses the same SQL mode as Filtro but no event, so the module's own
            // filter handling is not tried here.
            nUtilDB::MontarFiltroDlg({F}, Ultimo, nullptr, false, TnDataSetHelper::GetCommandText(CDS), true, {});
        } catch (const Exception&) {
            // Clearing can fail as well. That is swallowed, so one bad frame does not stop the
            // remaining ones from being set up.
            try {
                nGanchosFrame::GanchoLimparFrame(Fra);
            } catch (const Exception&) {
            }
        }
    }
}

void TnFrmDlgManut::CarregarCampos() {
    TnClientDataSet* CDS = DataSetDe(nDMClientDataSet());
    // Stays empty when the section or key is missing; then just the key and required fields start
    // out checked.
    QString Guardado;
    {
        std::unique_ptr<TMemIniFile> Ini = nUtilArquivo::AbrirIniPrograma();
        const QString Secao = SecaoConfig();
        if (Ini->SectionExists(Secao) && Ini->ValueExists(Secao, QStringLiteral("Manut"))) {
            Guardado = Ini->ReadString(Secao, QStringLiteral("Manut"), QString());
        }
    }
    // Whole names: "CODIGO;" names CODIGO, not COD.
    QStringList Nomes;
    // "NOME;OBS;" gives NOME and OBS: the empty piece after the last ";" is skipped. Names are
    // trimmed and upper-cased because the comparison below uses upper case.
    for (const QString& N : Guardado.split(u';', Qt::SkipEmptyParts)) {
        Nomes << N.trimmed().toUpper();
    }
    FChaves.clear();
    const Integer NIndices = TnDataSetHelper::GetIndexFieldCount(CDS);
    for (Integer K = 0; K < NIndices; ++K) {
        FChaves << TnDataSetHelper::GetIndexField(CDS, K)->FieldName().toUpper();
    }
    // The module's primary key stands in when the dataset reports no index fields, so key fields
    // can still be recognised.
    if (FChaves.isEmpty()) {
        for (const QString& N : nDMClientDataSet()->ChavePrimaria().split(u';', Qt::SkipEmptyParts)) {
            FChaves << N.trimmed().toUpper();
        }
    }
    FObrigatorios.clear();
    nListManut->Items()->Clear();
    FListaManut.clear();
    for (Integer I = 0; I < CDS->FieldCount(); ++I) {
        TField* F = CDS->Fields()->Fields(I);
        if (F->Lookup() || !F->Visible()) {
            continue;
        }
        const Integer Pos = nListManut->Items()->Add(F->DisplayLabel());
        // The name is stored in the same step as the item, after the skip above, so a position in
        // the list is also the position in FListaManut. The original spelling is kept for
        // CamposMarcados.
        FListaManut << F->FieldName();
        if (F->Required()) {
            FObrigatorios << F->FieldName().toUpper();
        }
        // Key and required fields are checked whatever the ini says, and their items are disabled.
        // With CODIGO as key, OBS optional and "OBS;" saved, both start checked and CODIGO alone
        // is locked; without the saved text OBS starts unchecked.
        const bool Fixo = EhChave(F->FieldName()) || F->Required();
        nListManut->SetChecked(Pos, Fixo || Nomes.contains(F->FieldName().toUpper()));
        if (Fixo) {
            nListManut->SetItemEnabled(Pos, false);
        }
    }
    // Must follow the loop, since the painting needs the finished items as well as FChaves and
    // FObrigatorios.
    nListManutDrawItem();
}

bool TnFrmDlgManut::EhChave(const QString& ACampo) const {
    // Relies on FChaves holding upper-case names, as CarregarCampos stores them.
    return FChaves.contains(ACampo.toUpper());
}

// Reads the frames as they are at the time of the call, so the form must still exist. Without a
// module the result is empty, the same as when no condition comes out of the frames.
QString TnFrmDlgManut::Filtro() const {
    TnDMClientDataSet* DM = nDMClientDataSet();
    if (DM == nullptr) {
        return QString();
    }
    QList<InFraControle*> Frames;
    for (TControl* Fra : nGanchosFrame::FramesDe(nScrollBoxFiltro)) {
        if (auto* F = dynamic_cast<InFraControle*>(Fra)) {
            Frames << F;
        }
    }
    InFraControle* Ultimo = nullptr;
    const TnMontarFiltroEvento Evento = [DM](InFraControle* AFrame, const QString& ACampo, QString& ACondicao,
                                             bool AModoSQL) {
        // The event gets the frame as a TObject, which InFraControle is not known to be, so a
        // cross-cast is needed; it gives null if the frame's class has no TObject base. DM is
        // captured by pointer and must outlive the call.
        return DM->DoMontarFiltro(dynamic_cast<TObject*>(AFrame), ACampo, ACondicao, AModoSQL);
    };
    return nUtilDB::MontarFiltroDlg(Frames, Ultimo, nullptr, false, TnDataSetHelper::GetCommandText(DM->nClientDataSet),
                                    true, Evento);
}

QStringList TnFrmDlgManut::CamposMarcados() const {
    QStringList Marcados;
    // Items and names are indexed together, so the loop stops at the shorter of the two.
    for (Integer I = 0; I < nListManut->Items()->Count() && I < FListaManut.size(); ++I) {
        if (nListManut->Checked(I)) {
            Marcados << FListaManut.at(I);
        }
    }
    return Marcados;
}

void TnFrmDlgManut::GravarDadosIni(TCustomIniFile& Ini, const QString& Secao, bool& Apagar) {
    TnFrmDlgPageControl::GravarDadosIni(Ini, Secao, Apagar);
    const QStringList Marcados = CamposMarcados();
    // An old list must not survive when nothing is checked, so the key is deleted, and Apagar
    // keeps the value the base class left in it.
    if (Marcados.isEmpty()) {
        Ini.DeleteKey(Secao, QStringLiteral("Manut"));
    } else {
        QString Texto;
        for (const QString& N : Marcados) {
            // A ";" follows the last name too: NOME and OBS become "NOME;OBS;", which
            // CarregarCampos splits again.
            Texto += N + u';';
        }
        Ini.WriteString(Secao, QStringLiteral("Manut"), Texto);
        Apagar = false;
    }
    // The filter texts go to their own section, not to Secao, and so have no effect on Apagar.
    // Empty texts are written as well, replacing what was saved before.
    const QString SecaoF = SecaoFiltro();
    for (TControl* Fra : nGanchosFrame::FramesDe(nScrollBoxFiltro)) {
        auto* F = dynamic_cast<InFraControle*>(Fra);
        if (F != nullptr && F->Field() != nullptr) {
            Ini.WriteString(SecaoF, F->Field()->FieldName(), F->Text());
        }
    }
    // Comes after both sections are filled, so marks and filter texts are saved together.
    nUtilArquivo::GravarIni(Ini);
}

void TnFrmDlgManut::FormCloseQuery(TObject* Sender, bool& CanClose) {
    if (ModalResult() != mrOk) {
        TnFrmDlgPageControl::FormCloseQuery(Sender, CanClose);
        return;
    }
    if (CamposMarcados().isEmpty()) {
        // Set before the throw: CanClose is a reference, so the refusal still reaches the caller
        // although the method ends with an exception. The base class is not called, and the dialog
        // stays open for another try.
        CanClose = false;
        throw Exception(QString::fromUtf8(MsgNenhumCampo));
    }
    TnFrmDlgPageControl::FormCloseQuery(Sender, CanClose);
}

void TnFrmDlgManut::FormShow(TObject* Sender) {
    TnFrmDlgPageControl::FormShow(Sender);
    // The list sits on the second page and may not be able to take the focus while the first is
    // showing, hence the test.
    if (nListManut->CanFocus()) {
        nListManut->SetFocus();
    }
}

// Empties the filter frames alone; the marks in the field list are kept.
void TnFrmDlgManut::nBtnClearClick(TObject*) {
    for (TControl* Fra : nGanchosFrame::FramesDe(nScrollBoxFiltro)) {
        nGanchosFrame::GanchoLimparFrame(Fra);
    }
}

void TnFrmDlgManut::menMarcarTodosClick(TObject*) {
    for (Integer I = 0; I < nListManut->Items()->Count(); ++I) {
        nListManut->SetChecked(I, true);
    }
}

void TnFrmDlgManut::menDesmarcarTodosClick(TObject*) {
    for (Integer I = 0; I < nListManut->Items()->Count(); ++I) {
        nListManut->SetChecked(I, false);
    }
}

// Each item is read and written once, so running it twice gives back the original marks.
void TnFrmDlgManut::menInverterSeleoClick(TObject*) {
    for (Integer I = 0; I < nListManut->Items()->Count(); ++I) {
        nListManut->SetChecked(I, !nListManut->Checked(I));
    }
}

void TnFrmDlgManut::nListManutDrawItem() {
    QListWidget* L = nListManut->ListWidget();
    for (Integer I = 0; I < L->count() && I < FListaManut.size(); ++I) {
        QListWidgetItem* It = L->item(I);
        const QString Nome = FListaManut.at(I);
        // Both colours are set, so a repaint also resets an item that was red before. Weight is
        // separate: a required key field is red and bold.
        It->setForeground(EhChave(Nome) ? QColor(Qt::red) : QColor(Qt::black));
        QFont Fonte = It->font();
        // FObrigatorios holds upper-case names, so the name is converted before the search.
        Fonte.setBold(FObrigatorios.contains(Nome.toUpper()));
        It->setFont(Fonte);
    }
}

QColor TnFrmDlgManut::CorItem(Integer Index) const {
    // Index must be an existing row, because QListWidget::item returns null otherwise; the same
    // holds for NegritoItem.
    return nListManut->ListWidget()->item(Index)->foreground().color();
}

bool TnFrmDlgManut::NegritoItem(Integer Index) const {
    return nListManut->ListWidget()->item(Index)->font().bold();
}
