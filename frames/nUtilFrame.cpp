// The frame-class table and the factory that stacks the frames of fields in a container.
#include "frames/nUtilFrame.h"

#include <climits>

#include <QHash>
#include <algorithm>
#include <memory>

#include "core/nUtil/Textos.h"
#include "core/nUtil/TiposCampo.h"
#include "data/datasets/nClientDataSet_U/Campos.h"
#include "data/datasets/nClientDataSet_U/ClientDataSetMem.h"
#include "data/util/nUtilDicionario.h"
#include "frames/nFraControle_U.h"
#include "frames/nFraCtrlDBMultData_U.h"
#include "frames/nFraCtrlDB_U.h"
#include "frames/nFraCtrlDBEditActBlob_U.h"
#include "frames/nFraCtrlDBGrid_U.h"
#include "frames/nFraCtrlDBImage_U.h"
#include "frames/nFraCtrlEditAcao_U.h"
#include "frames/nFraCtrlLink_U.h"
#include "frames/nFraCtrlDBCheck_U.h"
#include "frames/nFraCtrlDBCheckListBox_U.h"
#include "frames/nFraCtrlDBHtml_U.h"
#include "frames/nFraCtrlDBRichEditEditor_U.h"
#include "frames/nFraCtrlDBRichEdit_U.h"
#include "frames/nFraCtrlDBListBoxOrdem_U.h"
#include "frames/nFraCtrlDBMemoAnnotation_U.h"
#include "frames/nFraCtrlNDMemoAnnotation_U.h"
#include "frames/nFraFieldDet_U.h"
#include "frames/nFraCtrlNDHtml_U.h"
#include "frames/nFraCtrlNDRichEdit_U.h"
#include "frames/nFraCtrlNDHistorio_U.h"
#include "frames/nFraCtrlNDScrollbox_U.h"
#include "frames/nFraCtrlRichEdit_U.h"
#include "frames/nFraCtrlNDCheck_U.h"
#include "frames/nFraCtrlNDLink_U.h"
#include "frames/nFraGrupo_U.h"
#include "platform/db/DBClient.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/MemTable.h"
#include "platform/widgets/StdCtrls.h"
#include "platform/rtl/Variant.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/DateTime.h"
#include "ui/nLabel_U.h"
#include "ui/nMessageDlg_U.h"
#include "ui/nStaticText_U.h"

namespace nUtilFrame {

namespace {

// Relies on ntcMemoAnnotation being the last kind. One declared after it falls outside the table,
// and ClassesFraControle answers it with an empty pair.
constexpr int NTipos = static_cast<int>(ntcMemoAnnotation) + 1;

// [kind][binding]; only the classes built so far, the other cells empty.
const std::array<TClassesFraControle, NTipos>& Tabela() {
    // Built on the first call and shared from then on. Braced rows give the unbound class first
    // and the data-bound one second; a cell left unset stays null, which means no class for that
    // pairing.
    static const std::array<TClassesFraControle, NTipos> T = [] {
        std::array<TClassesFraControle, NTipos> R{};
        const TMetaClass* Edit = TnFraCtrlNDEdit::StaticClass();
        const TMetaClass* Combo = TnFraCtrlNDComboBox::StaticClass();
        const TMetaClass* CheckList = TnFraCtrlNDCheckListBox::StaticClass();
        const TMetaClass* Link = TnFraCtrlNDLink::StaticClass();
        const TMetaClass* DBCheckList = TnFraCtrlDBCheckListBox::StaticClass();
        R[ntcEdit].ND = Edit;
        R[ntcEdit].DB = TnFraCtrlDBEdit::StaticClass();
        R[ntcComboBox].ND = Combo;
        R[ntcComboBox].DB = TnFraCtrlDBComboBox::StaticClass();
        R[ntcLink] = {Link, TnFraCtrlLink::StaticClass()};
        R[ntcLinkEdit] = {TnFraCtrlNDLinkEdit::StaticClass(), TnFraCtrlLinkEdit::StaticClass()};
        R[ntcLinkLookupComboBox] = {Link, TnFraCtrlLinkLookupComboBox::StaticClass()};
        R[ntcLinkAnnotation] = {TnFraCtrlNDLinkAnnotation::StaticClass(), TnFraCtrlLinkAnnotation::StaticClass()};
        // Without a data source an e-mail is typed in the plain edit; the action edit serves the
        // bound case.
        R[ntcActEmail] = {Edit, TnFraCtrlDBEditActEmail::StaticClass()};
        R[ntcActHomePage] = {TnFraCtrlNDEditActHomePage::StaticClass(), TnFraCtrlDBEditActHomePage::StaticClass()};
        R[ntcActDataHora] = {TnFraCtrlNDEditActDataHora::StaticClass(), TnFraCtrlDBEditActDataHora::StaticClass()};
        R[ntcActData] = {TnFraCtrlNDEditActData::StaticClass(), TnFraCtrlDBEditActData::StaticClass()};
        R[ntcActBuscarCEP].ND = Edit;
        R[ntcCheckListBox] = {CheckList, DBCheckList};
        R[ntcActBlob] = {Edit, TnFraCtrlDBEditActBlob::StaticClass()};
        R[ntcCheckListBoxScroll] = {CheckList, DBCheckList};
        R[ntcMemo].ND = TnFraCtrlNDMemo::StaticClass();
        R[ntcMemo].DB = TnFraCtrlDBMemo::StaticClass();
        R[ntcCheckListBoxHorizontal] = {TnFraCtrlNDCheckListBoxHorizontal::StaticClass(),
                                        TnFraCtrlDBCheckListBoxHorizontal::StaticClass()};
        R[ntcCheckTreeView].ND = TnFraCtrlNDCheckTreeView::StaticClass();
        R[ntcCheckBox].ND = TnFraCtrlNDCheckBox::StaticClass();
        R[ntcCheckBox].DB = TnFraCtrlDBCheckBox::StaticClass();
        R[ntcListBoxOrdem].DB = TnFraCtrlDBListBoxOrdem::StaticClass();
        R[ntcRichEdit] = {TnFraCtrlNDRichEdit::StaticClass(), TnFraCtrlRichEdit::StaticClass()};
        R[ntcDBRichEditJedi] = {TnFraCtrlNDRichEdit::StaticClass(), TnFraCtrlDBRichEdit::StaticClass()};
        R[ntcDBRichEditEditor].DB = TnFraCtrlDBRichEditEditor::StaticClass();
        R[ntcHtml] = {TnFraCtrlNDHtml::StaticClass(), TnFraCtrlDBHtml::StaticClass()};
        R[ntcHistorio] = {TnFraCtrlNDHistorio::StaticClass(), TnFraCtrlDBHistorio::StaticClass()};
        R[ntcScrollBox].ND = TnFraCtrlNDScrollbox::StaticClass();
        R[ntcImage].DB = TnFraCtrlDBImage::StaticClass();
        R[ntcGrid] = {TnFraCtrlNDGrid::StaticClass(), TnFraCtrlDBGrid::StaticClass()};
        R[ntcMultData].DB = TnFraCtrlDBMultData::StaticClass();
        R[ntcMultDataJvInspector].DB = TnFraCtrlDBMultDataJvInspector::StaticClass();
        R[ntcFieldDet].DB = TnFraFieldDet::StaticClass();
        R[ntcMemoAnnotation] = {TnFraCtrlNDMemoAnnotation::StaticClass(), TnFraCtrlDBMemoAnnotation::StaticClass()};
        return R;
    }();
    return T;
}

// Looks for the ICampoDefinido interface on the field; null for a field without it and for a null
// field.
TnFieldDefinicao* DefinicaoDe(TField* AField) {
    auto* Campo = dynamic_cast<ICampoDefinido*>(AField);
    return Campo != nullptr ? Campo->Definicao() : nullptr;
}

// For callers that cannot go on without a definition: raises with the field's name, which is empty
// for a null field.
TnFieldDefinicao* DefinicaoValidaDe(TField* AField) {
    TnFieldDefinicao* D = DefinicaoDe(AField);
    if (D == nullptr) {
        throw Exception(QStringLiteral("O campo \"%1\" não tem definição.")
                            .arg(AField != nullptr ? AField->FieldName() : QString()));
    }
    return D;
}

TnFraControle* CriarDaClasse(const TMetaClass* Classe, TComponent* AOwner) {
    // Holds the instance until its type is confirmed, so an object that is no TnFraControle is
    // freed before the exception leaves. The caller receives a plain pointer and takes over its
    // ownership; Classe must not be null.
    std::unique_ptr<TObject> Objeto(Classe->CreateInstance(AOwner));
    auto* Fra = dynamic_cast<TnFraControle*>(Objeto.get());
    if (Fra == nullptr) {
        throw Exception(QStringLiteral("Classe de quadro inválida."));
    }
    Objeto.release();
    return Fra;
}

// Lets the error messages take a null component without a test at each place.
QString Nome(const TComponent* C) {
    return C != nullptr ? C->Name() : QString();
}

QString Booleano(bool B) {
    return B ? QStringLiteral("True") : QStringLiteral("False");
}

// Accordion caption -> definitions, in the order the captions came.
struct TAgrupamento {
    // QHash has no fixed order, so the captions are listed separately as they first appear.
    QStringList Titulos;
    QHash<QString, std::vector<TnFieldDefinicao*>> Grupos;

    void Adicionar(TnFieldDefinicao* D) {
        if (D->CaptionAccordion().isEmpty()) {
            return;
        }
        auto It = Grupos.find(D->CaptionAccordion());
        if (It == Grupos.end()) {
            Titulos << D->CaptionAccordion();
            It = Grupos.insert(D->CaptionAccordion(), {});
        }
        It->push_back(D);
    }

    // Must run after the frames exist, since it takes each definition's Control(), which
    // CriarFraControle sets. A caption enters Titulos together with its first definition, so Defs
    // holds at least one and front() is valid.
    void Criar(TComponent* AOwner, bool AAlinhar, Integer ALabelWidth) {
        for (const QString& Titulo : Titulos) {
            const auto& Defs = Grupos[Titulo];
            auto* Acc = new TnFraAccordion(AOwner);
            for (TnFieldDefinicao* D : Defs) {
                Acc->AddControle(dynamic_cast<TControl*>(D->Control()), !D->CaptionSeparador().isEmpty());
            }
            Acc->SetCaption(Defs.front()->CaptionAccordion());
            if (AAlinhar) {
                AlinharControlsFra(Acc, ALabelWidth);
            }
        }
    }
};

}  // namespace

TClassesFraControle ClassesFraControle(TnTipoControle ATipo) {
    const int I = static_cast<int>(ATipo);
    // A value outside the table gives an empty pair instead of an access past its end.
    return I >= 0 && I < NTipos ? Tabela()[I] : TClassesFraControle{};
}

const TMetaClass* ClasseFraControle(TnTipoControle ATipo, TnTipoControleDados ADados) {
    const TClassesFraControle C = ClassesFraControle(ATipo);
    return ADados == ntcdSim ? C.DB : C.ND;
}

TnFraControle* CriarFraControleND(TnTipoControle ATipo, TComponent* AOwner) {
    const TMetaClass* Classe = ClassesFraControle(ATipo).ND;
    // Kinds with no unbound class, such as ntcImage, fall back to the plain edit, where
    // CriarFraControle would return null.
    return CriarDaClasse(Classe != nullptr ? Classe : TnFraCtrlNDEdit::StaticClass(), AOwner);
}

// Makes one frame for AField, bound to it or holding a field of its own, and places it at ATop.
// ATop and ALabelWidth come back as the frame's bottom and the widest label so far, which lets
// callers chain calls. Returns null when the table has no class for the kind, with a message
// unless in filter mode.
TnFraControle* CriarFraControle(TField* AField, TDataSource* ADataSource, TComponent* AOwner, TWinControl* AParent,
                                Integer& ALabelWidth, Integer& ATop, TnTipoControleDados ATipo, bool ACriarField,
                                TAlign AAlign, bool AModoFiltro) {
    TnFieldDefinicao* D = DefinicaoValidaDe(AField);
    // The kind is read after this hook, so a change the hook makes to the definition still counts.
    // Filter mode runs neither hook.
    if (!AModoFiltro) {
        D->DoAntesConfigurar(AOwner, AParent, ALabelWidth, ATop);
    }
    TnTipoControle K = D->TipoControle();
    // A filter may match several values, so a combo box turns into a check list. K carries the
    // replacement while D keeps its own kind for now.
    if (AModoFiltro && K == ntcComboBox) {
        K = ntcCheckListBox;
    }
    const TMetaClass* Classe = ClasseFraControle(K, ATipo);
    if (Classe == nullptr) {
        if (!AModoFiltro) {
            nDialogs::nMessageDlg(QStringLiteral("Não existe frame para o tipo %1\r\npara tipo de dado %2")
                                      .arg(rtl::GetEnumName(EnumInfoOf(TnTipoControle{}), D->TipoControle()),
                                           rtl::GetEnumName(EnumInfoOf(TnTipoControleDados{}), ATipo)),
                                  mtError, {QStringLiteral("Ok")}, 0);
        }
        return nullptr;
    }
    // The link-edit frame shows the definition's lookup field.
    const bool LinkEdit = ATipo == ntcdSim && Classe->InheritsFrom(TnFraCtrlLinkEdit::StaticClass());
    // Checked before the frame is created, so there is nothing to undo.
    if (LinkEdit && D->FieldLookup() == nullptr) {
        throw Exception(QStringLiteral("ADefinicao.FieldLookup é nil do campo ") + AField->FieldName());
    }
    // Until release() below, an exception frees the half-made frame.
    std::unique_ptr<TnFraControle> Novo(CriarDaClasse(Classe, AOwner));
    TnFraControle* Fra = Novo.get();
    TField* F = AField;
    // ACriarField counts only for unbound frames; a bound one works on AField itself.
    const bool ProprioField = ACriarField && ATipo == ntcdNao;
    if (ProprioField) {
        auto* FraND = dynamic_cast<TnFraCtrlND*>(Fra);
        if (FraND == nullptr) {
            throw Exception(QStringLiteral("O quadro %1 não tem campo próprio.").arg(Fra->ClassName()));
        }
        // From here F and D are the frame's own field and definition, set up from AField, so later
        // changes go to them and not to the original. K, perhaps switched for the filter, is
        // stored in the copy.
        F = FraND->CriarField(AField->DataType());
        nUtilDicionario::FieldsClassInfo()->Configurar(F, AField);
        F->SetFieldName(AField->FieldName());
        D = DefinicaoValidaDe(F);
        D->SetTipoControle(K);
    }
    // Clears the handlers so that typing a filter does not run them, and enables the field so that
    // it can serve as a criterion. When the frame has no field of its own, these changes are made
    // on AField and its definition and stay there.
    if (AModoFiltro) {
        D->OnChange = {};
        D->OnEnter = {};
        D->OnExit = {};
        D->OnButtonClick = {};
        D->SetEnabled(true);
        F->SetEditMask(QString());
        // Numbers, dates and check lists accept several values in a filter, unless the field is a
        // lookup.
        if (!AField->Lookup() && (nUtil::EhTipoNumerico(F->DataType()) || nUtil::EhTipoDataHora(F->DataType()) || D->TipoControle() == ntcCheckListBox)) {
            D->SetLinkLookupMultiSelecao(true);
        }
    }
    if (ATipo == ntcdSim) {
        Fra->SetDataSource(ADataSource);
        if (LinkEdit) {
            static_cast<TnFraCtrlLinkEdit*>(Fra)->SetFieldLookup(D->FieldLookup());
        }
    }
    // TAgrupamento finds the frame through this link when it fills the accordions.
    D->SetControl(Fra);
    Fra->SetName(QString());
    Fra->SetParent(AParent);
    Fra->SetTop(ATop);
    Fra->SetAlign(AAlign);
    Novo.release();  // the owner (or the parent) frees it from here on
    // Several values in one text need more room than a single one, so the length limit is lifted.
    // A character set gains "." and ";"; an empty one is left alone, as adding them would turn it
    // into a set of just those two.
    if (D->LinkLookupMultiSelecao()) {
        D->SetMaxLength(0);
        TFieldChars Validos = F->ValidChars();
        if (Validos.any()) {
            Validos.set('.');
            Validos.set(';');
            F->SetValidChars(Validos);
        }
    }
    // A frame with its own field already holds it and needs configuring alone; the others are
    // handed the field to show.
    if (ProprioField) {
        Fra->Configurar();
    } else {
        Fra->SetarField(F);
    }
    if (AModoFiltro && AField->Lookup()) {
        TDataSet* Dados = ADataSource != nullptr ? ADataSource->DataSet() : AField->DataSet();
        // A lookup's filter label joins its own with that of the last key field: key fields
        // "EMPRESA;CLIENTE" add the label of CLIENTE. A key that is not found leaves the field's
        // label and a space.
        const QStringList Chaves = AField->KeyFields().split(u';', Qt::SkipEmptyParts);
        TField* Chave = Dados != nullptr && !Chaves.isEmpty() ? Dados->FindField(Chaves.last().trimmed()) : nullptr;
        Fra->nLabel->SetCaption(AField->DisplayLabel() + QStringLiteral(" ") +
                                (Chave != nullptr ? Chave->DisplayLabel() : QString()));
    }
    // Read back from the frame, since aligning and configuring may have changed its top or height.
    ATop = Fra->Top() + Fra->Height();
    ALabelWidth = std::max(ALabelWidth, Fra->nLabelMaxWidth());
    if (!AModoFiltro) {
        D->DoDepoisConfigurar(AOwner, AParent, ALabelWidth, ATop);
    }
    return Fra;
}

// Makes frames for a dataset's fields or, with ASoIndices, for those of its current index. The
// fields are gathered in one list first; then they are built in turn while Top and LabelWidth run
// on, and the parent is aligned to the final width. Errors are raised again with the context
// added, and frames made before a failure stay.
void CriarControlsFraFields(TDataSet* ADataSet, TDataSource* ADataSource, TComponent* AOwner, TWinControl* AParent,
                            TnTipoControleDados ATipo, bool ASoIndices, Integer ALabelWidth, Integer ATop,
                            bool ACriarField, bool AModoFiltro) {
    TAgrupamento Grupos;
    // -1 stands for no starting value: INT_MIN gives way to the first label's width in the max,
    // and stacking starts at 0.
    Integer LabelWidth = ALabelWidth == -1 ? INT_MIN : ALabelWidth;
    Integer Top = ATop == -1 ? 0 : ATop;
    // Names the field at work in the error text; null outside a field's turn, so a later failure
    // is not blamed on one.
    TField* Atual = nullptr;
    try {
        std::vector<TField*> Campos;
        // Each dataset class exposes its index in its own way. A dataset of another class yields
        // an empty list and therefore no frames.
        if (ASoIndices) {
            if (auto* Cds = dynamic_cast<TClientDataSet*>(ADataSet)) {
                for (Integer I = 0; I < Cds->IndexFieldCount(); ++I) {
                    Campos.push_back(Cds->IndexFields(I));
                }
            } else if (auto* Cdm = dynamic_cast<TnClientDataSetMem*>(ADataSet)) {
                // "NOME:N;CODIGO:D": the name before the options.
                for (const QString& Nome : Cdm->IndexFieldNames().split(u';', Qt::SkipEmptyParts)) {
                    Campos.push_back(Cdm->FieldByName(Nome.section(u':', 0, 0).trimmed()));
                }
            } else if (auto* Mem = dynamic_cast<TkbmMemTable*>(ADataSet)) {
                for (const QString& Nome : Mem->IndexFieldNames().split(u';', Qt::SkipEmptyParts)) {
                    Campos.push_back(Mem->FieldByName(Nome.trimmed()));
                }
            }
        } else if (ADataSet != nullptr) {
            for (Integer I = 0; I < ADataSet->FieldCount(); ++I) {
                Campos.push_back(ADataSet->Fields()->Fields(I));
            }
        }
        QString UltimoSeparador;
        for (TField* F : Campos) {
            // Hidden index fields pass this test and get an invisible frame below; lookups are
            // left out in both modes.
            if (F == nullptr || F->Lookup() || (!F->Visible() && !ASoIndices)) {
                continue;
            }
            Atual = F;
            const Integer LabelAntes = LabelWidth;
            const Integer TopAntes = Top;
            TnFraControle* Fra = CriarFraControle(F, ADataSource, AOwner, AParent, LabelWidth, Top, ATipo, ACriarField,
                                                  alTop, AModoFiltro);
            if (ASoIndices && !F->Visible()) {
                // An invisible frame gives back the room it claimed: if Top was 42 before it, the
                // next frame starts at 42 again.
                LabelWidth = LabelAntes;
                Top = TopAntes;
                if (Fra != nullptr) {
                    Fra->SetVisible(false);
                }
            }
            // A frame with its own field has a separate definition, and the accordion needs that
            // one because its Control() is the frame.
            TnFieldDefinicao* D = Fra != nullptr ? Fra->FieldDefinicaoValido() : DefinicaoValidaDe(F);
            Grupos.Adicionar(D);
            // A separator marks a change of caption, ignoring case, and an empty caption does not
            // reset the last one: "Contato", "" and "CONTATO" in a row make a single separator.
            if (!D->CaptionSeparador().isEmpty() && D->CaptionSeparador().compare(UltimoSeparador, Qt::CaseInsensitive) != 0) {
                UltimoSeparador = D->CaptionSeparador();
                if (Fra != nullptr) {
                    auto* Sep = new TnFraGrupoSeparador(AOwner, Fra->Field(), UltimoSeparador);
                    Sep->Configurar();
                    Sep->SetName(QString());
                }
            }
            Atual = nullptr;
        }
        // Parent first, then the accordions with no aligning of their own. CriarControlsFraCampos
        // works the other way round and aligns inside each accordion too.
        AlinharControlsFra(AParent, LabelWidth);
        Grupos.Criar(AOwner, false, LabelWidth);
    } catch (const std::exception& E) {
        // The arg() call with several arguments fills the marks in one pass, so a "%1" inside a
        // name or message stays plain text. Callers receive an Exception whatever type was thrown
        // first.
        throw Exception(QStringLiteral("CriarControlsFraFields\r\nDM: %1\r\nOwner: %2\r\nParent: %3\r\n"
                                       "EhTipoControleDados: %4\r\nSoIndices: %5\r\n%6\r\n%7")
                            .arg(ADataSet != nullptr ? Nome(ADataSet->Owner()) : QString(), Nome(AOwner),
                                 Nome(AParent), Booleano(ATipo == ntcdSim), Booleano(ASoIndices),
                                 Atual != nullptr ? QStringLiteral("FieldName: ") + Atual->FieldName() : QString(),
                                 QString::fromUtf8(E.what())));
    }
}

void CriarControlsFraFields(TDataSource* ADataSource, TComponent* AOwner, TWinControl* AParent,
                            TnTipoControleDados ATipo, bool ASoIndices) {
    TDataSet* Dados = ADataSource != nullptr ? ADataSource->DataSet() : nullptr;
    // A null source or another kind of dataset ends in the cast error, so this overload serves
    // TClientDataSet alone.
    if (dynamic_cast<TClientDataSet*>(Dados) == nullptr) {
        throw EInvalidCast(QStringLiteral("Invalid class typecast"));
    }
    CriarControlsFraFields(Dados, ADataSource, AOwner, AParent, ATipo, ASoIndices, -1, -1, false, false);
}

// ADialog owns the frames and AScrollBox holds them. No data source is passed; ACriarField
// together with ntcdNao is what gives the frames fields of their own.
void CriarControlsFraFieldsDlg(TDataSet* ADataSet, TComponent* ADialog, TWinControl* AScrollBox,
                               TnTipoControleDados ATipo, bool ASoIndices, bool ACriarField, bool AModoFiltro) {
    CriarControlsFraFields(ADataSet, nullptr, ADialog, AScrollBox, ATipo, ASoIndices, -1, -1, ACriarField, AModoFiltro);
}

// Like CriarControlsFraFields, but for named fields in the order of ACampos, and without
// separators. Start values of -1 mean the same here. Frames work on the dataset's own fields,
// since no field is created for them.
void CriarControlsFraCampos(const QStringList& ACampos, TDataSource* ADataSource, TComponent* AOwner,
                            TWinControl* AParent, TnTipoControleDados ATipo, Integer ALabelWidth, Integer ATop,
                            bool AModoFiltro) {
    TAgrupamento Grupos;
    Integer LabelWidth = ALabelWidth == -1 ? INT_MIN : ALabelWidth;
    Integer Top = ATop == -1 ? 0 : ATop;
    QString Atual;
    TDataSet* Dados = ADataSource != nullptr ? ADataSource->DataSet() : nullptr;
    try {
        for (const QString& Nome : ACampos) {
            if (Nome.trimmed().isEmpty()) {
                continue;
            }
            Atual = Nome.trimmed();
            // Tested inside the loop, so a list with no names passes even without a dataset.
            if (Dados == nullptr) {
                throw Exception(QStringLiteral("DataSource.DataSet é nil."));
            }
            TField* F = Dados->FieldByName(Atual);
            // Lookups are let in for filters only; hidden fields are skipped in both modes.
            if ((F->Lookup() && !AModoFiltro) || !F->Visible()) {
                continue;
            }
            if (TnFraControle* Fra = CriarFraControle(F, ADataSource, AOwner, AParent, LabelWidth, Top, ATipo, false,
                                                      alTop, AModoFiltro)) {
                Grupos.Adicionar(Fra->FieldDefinicaoValido());
            }
        }
        // Keeps an error from the grouping or aligning below from being blamed on the last field.
        Atual.clear();
        Grupos.Criar(AOwner, true, LabelWidth);
        AlinharControlsFra(AParent, LabelWidth);
    } catch (const std::exception& E) {
        throw Exception(QStringLiteral("CriarControlsFraFields\r\nDM: %1\r\nOwner: %2\r\nParent: %3\r\n"
                                       "EhTipoControleDados: %4\r\n%5\r\n%6")
                            .arg(Dados != nullptr ? Nome(Dados->Owner()) : QString(), Nome(AOwner), Nome(AParent),
                                 Booleano(ATipo == ntcdSim),
                                 Atual.isEmpty() ? QString() : QStringLiteral("FieldName: ") + Atual,
                                 QString::fromUtf8(E.what())));
    }
}

// Makes an unbound frame whose field is described by a dictionary field or by the arguments. A
// dictionary field found under ADicionario overrides AControle and ADataType. The remaining
// arguments override the dictionary in turn, with -1, 0 or an empty text meaning not given.
TnFraControle* CriarFraCtrlND(const QString& ACaption, TnTipoControle AControle, TFieldType ADataType,
                              Integer ADisplayWidth, TComponent* AOwner, TWinControl* AParent, Integer& ALabelWidth,
                              Integer& ATop, TAlign AAlign, const QString& AHint, const QString& ADicionario,
                              const QString& ANomesValores, Integer ARequired, Integer AMaxLength) {
    TField* DF = ADicionario.isEmpty() ? nullptr : nUtilDicionario::FieldsClassInfo()->FindField(ADicionario);
    const TnTipoControle K = DF != nullptr ? DefinicaoValidaDe(DF)->TipoControle() : AControle;
    std::unique_ptr<TnFraControle> Novo(CriarFraControleND(K, AOwner));
    // Novo keeps the ownership; Fra is the same object seen as the class that can create a field.
    auto* Fra = dynamic_cast<TnFraCtrlND*>(Novo.get());
    if (Fra == nullptr) {
        throw Exception(QStringLiteral("O quadro %1 não tem campo próprio.").arg(Novo->ClassName()));
    }
    TField* F = nullptr;
    if (DF != nullptr) {
        F = Fra->CriarField(DF->DataType());
        // Comes before Configurar, so a width set there would replace it, and ADisplayWidth
        // further down replaces both.
        F->SetDisplayWidth(50);
        nUtilDicionario::FieldsClassInfo()->Configurar(F, DF);
        // Copied only when the set holds some characters but not the full range.
        if (DF->ValidChars().any() && !DF->ValidChars().all()) {
            F->SetValidChars(DF->ValidChars());
        }
        F->SetFieldName(DF->FieldName());
    } else {
        F = Fra->CriarField(ADataType);
        // With no dictionary field the caption doubles as the field name.
        F->SetFieldName(ACaption);
    }
    TnFieldDefinicao* D = DefinicaoValidaDe(F);
    D->SetTipoControle(K);
    if (AMaxLength != -1) {
        D->SetMaxLength(AMaxLength);
    }
    if (!ACaption.isEmpty()) {
        F->SetDisplayLabel(ACaption);
    }
    if (!AHint.isEmpty()) {
        // Longer hints are cut to their first 255 characters.
        D->SetHint(AHint.left(255));
    }
    if (ADisplayWidth != -1) {
        F->SetDisplayWidth(ADisplayWidth);
    }
    if (!ANomesValores.isEmpty()) {
        D->NomesValores()->SetText(ANomesValores);
    }
    // The registry leaves Required out; 0 keeps the dictionary's.
    if (ARequired != 0) {
        // 2 makes the field required and another non-zero value makes it optional, whatever the
        // dictionary says.
        F->SetRequired(ARequired == 2);
    } else if (DF != nullptr) {
        F->SetRequired(DF->Required());
    }
    D->SetControl(Fra);
    Fra->SetName(QString());
    Fra->SetParent(AParent);
    Fra->SetTop(ATop);
    Fra->SetAlign(AAlign);
    Novo.release();
    // Runs once field, definition and parent are complete. The frame already belongs to its owner,
    // so an error here does not free it.
    Fra->Configurar();
    ATop = Fra->Top() + Fra->Height();
    ALabelWidth = std::max(ALabelWidth, Fra->nLabelMaxWidth());
    return Fra;
}

// Lays out a sentence with fields in it, left to right with line breaks. A text directly before a
// field becomes that field's label, and other texts become static ones: in "Vence", "de",
// "[INICIO]" the first is static and "de" labels INICIO.
void CriarControlsFraFrase(const QStringList& ATokens, TComponent* AOwner, TWinControl* AParent,
                           TnTipoControleDados ATipo) {
    Integer Esquerda = 0;
    Integer TopoLinha = 0;
    Integer AlturaLinha = -1;  // none yet
    const auto Colocar = [&](TControl* C, Integer Deslocamento) {
        // Starts a new row when the control does not fit: with 300 pixels and Esquerda at 250, an
        // 80-pixel control wraps. An empty row does not wrap, so a control wider than the parent
        // leaves no blank row above it.
        if (C->Width() + Esquerda > AParent->ClientWidth() && AlturaLinha >= 0) {
            Esquerda = 0;
            TopoLinha += AlturaLinha;
            AlturaLinha = -1;
        }
        C->SetParent(AParent);
        C->SetLeft(Esquerda);
        C->SetTop(TopoLinha + Deslocamento);
        // The offset counts in the row's height: a 15-pixel text set 5 down needs 20, and a
        // 21-pixel frame beside it makes the row 21.
        AlturaLinha = std::max(AlturaLinha, Deslocamento + C->Height());
        Esquerda = C->Left() + C->Width();
    };
    // At least two characters, so that taking off the first and the last cannot give a negative
    // length; "[INICIO]" becomes "INICIO".
    const auto EhCampo = [](const QString& T) { return T.size() >= 2 && T.startsWith(u'['); };
    TField* DF = nullptr;
    try {
        for (qsizetype I = 0; I < ATokens.size(); ++I) {
            const QString& Token = ATokens[I];
            if (Token.isEmpty()) {
                continue;
            }
            QString Legenda;
            QString Campo;
            if (EhCampo(Token)) {
                Campo = Token.mid(1, Token.size() - 2);
            } else if (I + 1 < ATokens.size() && EhCampo(ATokens[I + 1])) {
                Legenda = Token;
                Campo = ATokens[I + 1].mid(1, ATokens[I + 1].size() - 2);
                // The field token was used up together with its label, so the loop must not meet
                // it again.
                ++I;
            } else {
                auto* Texto = new TnStaticText(AOwner);
                Texto->SetCaption(Token);
                Colocar(Texto, 5);
                continue;
            }
            // An unknown name raises here. DF stays set while the field is worked on so that the
            // error text can name it.
            DF = nUtilDicionario::FieldsClassInfo()->FieldByName(Campo);
            // A lookup is dropped together with the text that would have labelled it.
            if (DF->Lookup()) {
                DF = nullptr;
                continue;
            }
            // Fresh values for each field, because these frames share no label column and Colocar
            // decides their position; alNone leaves it free to do so.
            Integer LabelWidth = INT_MIN;
            Integer Top = 0;
            TnFraControle* Fra =
                CriarFraControle(DF, nullptr, AOwner, AParent, LabelWidth, Top, ATipo, true, alNone, false);
            if (Fra == nullptr) {
                DF = nullptr;
                continue;
            }
            // Replaces the label taken from the definition, with an empty text when none came
            // before the field. The width is therefore measured again.
            Fra->nLabel->SetCaption(Legenda);
            LabelWidth = Fra->nLabel->Width();
            const TnTipoControle K = Fra->FieldDefinicaoValido()->TipoControle();
            if (K == ntcMemo || K == ntcHtml || K == ntcMultData) {
                // Large kinds take the rest of the width and nearly the full height: a 600 by 200
                // parent with an 80-pixel label gives 516 by 195.
                Fra->SetInicialWidth(AParent->ClientWidth() - LabelWidth - 4);
                Fra->SetWidth(Fra->InicialWidth());
                Fra->SetHeight(AParent->ClientHeight() - 5);
                if (TWinControl* C = Fra->Control()) {
                    C->SetHeight(Fra->ClientHeight());
                }
            }
            Fra->Alinhar(LabelWidth - 4);
            if (TWinControl* C = Fra->Control()) {
                // Shrinks the frame to 3 pixels past its control so that the next token follows
                // closely. It has to precede Colocar, which decides the wrap by this width.
                Fra->SetWidth(std::min(AParent->ClientWidth(), C->Left() + C->Width() + 3));
            }
            Colocar(Fra, 0);
            DF = nullptr;
        }
    } catch (const std::exception& E) {
        throw Exception(QStringLiteral("CriarControlsFraFields\r\nOwner: %1\r\nParent: %2\r\n%3\r\n%4")
                            .arg(Nome(AOwner), Nome(AParent),
                                 DF != nullptr ? QStringLiteral("FieldName: ") + DF->FieldName() : QString(),
                                 QString::fromUtf8(E.what())));
    }
}

// Applies the definitions again to the frames already in AParent and restacks them from 0 in
// control order, creating none. Controls of other classes are skipped and add nothing to Top.
// Aligning waits until the widest label is known.
void ReconfigurarControlsFra(TWinControl* AParent) {
    if (AParent == nullptr) {
        return;
    }
    Integer LabelWidth = INT_MIN;
    Integer Top = 0;
    for (int I = 0; I < AParent->ControlCount(); ++I) {
        auto* Fra = dynamic_cast<TnFraControle*>(AParent->Controls(I));
        if (Fra == nullptr) {
            continue;
        }
        TnFieldDefinicao* D = Fra->FieldDefinicaoValido();
        D->DoAntesConfigurar(Fra->Owner(), Fra->Parent(), LabelWidth, Top);
        Fra->SetTop(Top);
        Fra->Configurar();
        LabelWidth = std::max(LabelWidth, Fra->nLabelMaxWidth());
        D->DoDepoisConfigurar(Fra->Owner(), Fra->Parent(), LabelWidth, Top);
        // Top was passed to the second hook as well, so the position is set again before the
        // frame's bottom becomes the next start.
        Fra->SetTop(Top);
        Top = Fra->Top() + Fra->Height();
    }
    AlinharControlsFra(AParent, LabelWidth);
}

// Turns typed text into a value for the field type. Text that does not parse, blank included,
// raises in the conversion of the parsed types, so a caller for whom blank means null has to test
// for it first.
QVariant ValorDoTexto(const QString& ATexto, TFieldType ATipo) {
    switch (ATipo) {
        case ftSmallint:
        case ftInteger:
        case ftWord:
        case ftAutoInc:
        case ftLargeint:
        case ftShortint:
        case ftByte:
        case ftLongWord:
            // Narrow integer types come back as 64-bit too, with no range check against the field
            // type.
            return QVariant::fromValue<qlonglong>(rtl::StrToInt64(ATexto.trimmed()));
        case ftFloat:
        case ftCurrency:
        case ftBCD:
        case ftFMTBcd:
        case ftExtended:
        case ftSingle:
            return rtl::StrToFloat(ATexto.trimmed());
        case ftDate:
            return rtl::VarFromDateTime(rtl::StrToDate(ATexto.trimmed()));
        case ftTime:
            return rtl::VarFromDateTime(rtl::StrToTime(ATexto.trimmed()));
        case ftDateTime:
        case ftTimeStamp:
            return rtl::VarFromDateTime(rtl::StrToDateTime(ATexto.trimmed()));
        default:
            // Other types get the text as typed, spaces included; trimming serves the parsed
            // types.
            return ATexto;
    }
}

}  // namespace nUtilFrame
