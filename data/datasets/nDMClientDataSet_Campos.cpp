// The state of the fields' controls (through each field's definition: a field frame, or a grid and
// its column), the field expressions that drive it, the lookup value of a key field and the
// enabling of the form's record actions.
#include <QStringList>
#include <functional>

#include "core/nFieldExpressions_U.h"
#include "core/nOperacoesClasse.h"
#include "core/nUtil/Modos.h"
#include "core/nUtilSQLToken_U.h"
#include "core/nUtil/LiteraisSQL.h"
#include "core/nUtil/Textos.h"
#include "core/nUtil/TiposCampo.h"
#include "core/nUtilLogar.h"
#include "data/connection/nDialogosDados.h"
#include "data/connection/nSQLDataSet_U.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nDMClientDataSet_Interno.h"
#include "data/datasets/nDMClientDataSet_U.h"
#include "data/datasets/nDMSQLDataSet_U.h"
#include "data/datasets/nFrmDataSetIntf.h"
#include "data/util/nFraControleIntf.h"
#include "data/util/nUtilDB.h"
#include "data/util/nUtilDB_Fields.h"
#include "platform/classes/TypeInfo.h"
#include "platform/db/Fields.h"
#include "platform/rtl/EditMask.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variant.h"

namespace {
using nDMClientDataSet_U::interno::DefinicaoDe;
using nDMClientDataSet_U::interno::TFinal;
// The class name of O or one of its ancestors is ANome.
bool DescendeDe(const TObject* O, const char* ANome) {
    // Walks up the class chain comparing names, so grids, splitters and status bars are recognised
    // without including their headers. A null object gives false.
    for (TClass C = O != nullptr ? O->ClassType() : nullptr; C != nullptr; C = C->ClassParent()) {
        if (C->ClassName() == QLatin1String(ANome)) {
            return true;
        }
    }
    return false;
}

// A null control gives null, so callers can pass the result of EdFindFieldControl without testing
// it.
InFraControle* FrameDe(TComponent* AControl) {
    return dynamic_cast<InFraControle*>(AControl);
}

bool DescendeDe(const TObject* O, const char* ANome);

// A data grid shows the field (its column, when it has one).
bool EhGrade(const TComponent* C) {
    return DescendeDe(C, "TDBGrid");
}

// A published Boolean of a grid, column or page by name; ADefault when the class lacks it.
bool LerBool(const TObject* AObjeto, const char* ANome, bool ADefault = false) {
    const TPropInfo* P = AObjeto != nullptr ? rtl::GetPropInfo(AObjeto, QLatin1String(ANome)) : nullptr;
    return P != nullptr ? P->GetOrd(AObjeto) != 0 : ADefault;
}

// A missing or read-only property is passed over silently, so callers may try a property on a
// control whose class they do not know.
void GravarBool(TObject* AObjeto, const char* ANome, bool AValor) {
    const TPropInfo* P = AObjeto != nullptr ? rtl::GetPropInfo(AObjeto, QLatin1String(ANome)) : nullptr;
    if (P != nullptr && P->Writable) {
        P->SetOrd(AObjeto, AValor ? 1 : 0);
    }
}

// Compares by pointer with the fields of the current index; EdEnabledFields leaves those fields as
// they are.
bool EhCampoIndice(TClientDataSet* D, TField* F) {
    for (Integer I = 0; I < D->IndexFieldCount(); ++I) {
        if (D->IndexFields(I) == F) {
            return true;
        }
    }
    return false;
}

// The two states in which a field may be written; the clear, mask and value steps below depend on
// this test.
bool EmEdicao(TDataSet* D) {
    return D != nullptr && (D->State() == dsEdit || D->State() == dsInsert);
}

const char* NomeAcaoDataSet(TDataSetAction A) {
    switch (A) {
    case actDataSetInsert: return "actDataSetInsert";
    case actDataSetDelete: return "actDataSetDelete";
    case actDataSetEdit: return "actDataSetEdit";
    case actDataSetPost: return "actDataSetPost";
    }
    return "";
}

const char* NomeAcaoForm(TnActBtnForm A) {
    // Indexed by the enum's numeric value, so the order must match TnActBtnForm exactly; a new
    // enum member needs its name at the same position, or later actions are mixed up.
    static const char* const Nomes[] = {"actDataSetInsert",  "actDataSetDelete", "ActConsultar",     "ActRelatorios",
                                        "actDataSetPost",    "actDataSetCancel", "ActAjuda",         "ActClose",
                                        "actDataSetRefresh", "actDataSetFirst",  "actDataSetPrior",  "actDataSetNext",
                                        "actDataSetLast",    "actCfgCadastro"};
    return Nomes[static_cast<int>(A)];
}

// The action of that name of the form's action list; nil when none.
TComponent* AcharAcao(TComponent* AForm, const QString& ANome) {
    // The search widens step by step and the first hit wins: components of the action list, then
    // those of the list's owner, then the form's Acoes() compared without regard to case.
    auto* Vis = dynamic_cast<InFrmVisDataSet*>(AForm);
    TComponent* Lista = Vis != nullptr ? Vis->nActionList() : nullptr;
    if (Lista == nullptr && AForm != nullptr) {
        Lista = AForm->FindComponent(QStringLiteral("nActionList"));
    }
    if (Lista != nullptr) {
        if (TComponent* A = Lista->FindComponent(ANome)) {
            return A;
        }
        // Actions shown in a list may be owned by the form instead of the list, so the list's
        // owner is searched as well.
        if (Lista->Owner() != nullptr && Lista->Owner() != Lista) {
            if (TComponent* A = Lista->Owner()->FindComponent(ANome)) {
                return A;
            }
        }
    }
    if (Vis != nullptr) {
        for (TComponent* A : Vis->Acoes()) {
            if (A != nullptr && A->Name().compare(ANome, Qt::CaseInsensitive) == 0) {
                return A;
            }
        }
    }
    return nullptr;
}

void SetarTagEnabled(TComponent* AAcao, bool AEnabled) {
    // The tag mirrors the state, 0 for enabled and 1 for disabled, and is set even if the action
    // has no writable Enabled. ConfigurarActionForm uses the same convention.
    AAcao->SetTag(AEnabled ? 0 : 1);
    GravarBool(AAcao, "Enabled", AEnabled);
}

// The digits of AText fitted to the "9" positions of AMascara and formatted through it.
QString AplicarDigitosMascara(const QString& AMascara, const QString& ATexto) {
    // Only the part before the first semicolon counts. For the mask "999.999" the text "12-34"
    // yields 1234, padded to 001234 and shown as 001.234; the longer 12345678 keeps its last six
    // digits, 345678.
    const qsizetype Posicoes = AMascara.section(u';', 0, 0).count(u'9');
    QString Digitos = nUtil::SomenteNumeros(ATexto);
    if (Digitos.size() < Posicoes) {
        Digitos = QString(Posicoes - Digitos.size(), u'0') + Digitos;
    } else if (Digitos.size() > Posicoes) {
        Digitos = Digitos.right(Posicoes);
    }
    // In the suffix the first 0 says that the text holds no mask literals, which is true of the
    // bare digits, and the second is the blank character.
    const QString Mascara = AMascara.section(u';', 0, 0) + QStringLiteral(";0;0");
    return rtl::FormatMaskText(Mascara, Digitos);
}
}  // namespace

bool TnDMClientDataSet::ShiftOuBotaoEsquerdo() {
    return nDMClientDataSet_U::GanchoShiftOuBotaoEsquerdo();
}

// ---- Controls and columns ----------------------------------------------------------------------

TComponent* TnDMClientDataSet::EdFindFieldControl(const QString& _AFieldName) {
    return EdFindFieldControl(nClientDataSetFieldByName(_AFieldName));
}

TComponent* TnDMClientDataSet::EdFindFieldControl(TField* _AField) {
    // A control is known only through the field's definition. Without one the result is null,
    // which the methods below answer with a plain return value instead of an error.
    TnFieldDefinicao* Def = DefinicaoDe(_AField);
    return Def != nullptr ? Def->Control() : nullptr;
}

TCollectionItem* TnDMClientDataSet::EdFindFieldColumn(const QString& _AFieldName) {
    return EdFindFieldColumn(nClientDataSetFieldByName(_AFieldName));
}

TCollectionItem* TnDMClientDataSet::EdFindFieldColumn(TField* _AField) {
    // For a field shown in a grid the definition holds both: the grid as the control and the
    // column here.
    TnFieldDefinicao* Def = DefinicaoDe(_AField);
    return Def != nullptr ? Def->Column() : nullptr;
}

// ---- Enabled -----------------------------------------------------------------------------------

bool TnDMClientDataSet::EdEnabledField(const QString& _AFieldName) {
    return EdEnabledField(nClientDataSetFindField(_AFieldName));
}

bool TnDMClientDataSet::EdEnabledField(const QString& _AFieldName, bool _AValue) {
    return EdEnabledField(nClientDataSetFindField(_AFieldName), _AValue);
}

bool TnDMClientDataSet::EdEnabledField(TField* _AField) {
    // The state is looked for in a fixed order: field frame, grid column, then the control's own
    // property. A field without a control counts as disabled.
    TComponent* C = EdFindFieldControl(_AField);
    if (C == nullptr) {
        return false;
    }
    if (InFraControle* Fra = FrameDe(C)) {
        return Fra->Habilitado();
    }
    TCollectionItem* Col = EdFindFieldColumn(_AField);
    if (Col != nullptr) {
        // A column class that publishes no Enabled counts as enabled.
        return LerBool(Col, "Enabled", true);
    }
    return LerBool(C, "Enabled", false);
}

bool TnDMClientDataSet::EdEnabledField(TField* _AField, bool _AValue) {
    // Returns the state before the call, so a caller can restore it later. Where there is nothing
    // to switch, the requested value comes back, which looks like no change.
    TComponent* C = EdFindFieldControl(_AField);
    if (C == nullptr) {
        return _AValue;
    }
    if (InFraControle* Fra = FrameDe(C)) {
        const bool Antes = Fra->Habilitado();
        if (Antes == _AValue) {
            return _AValue;
        }
        // Focus is given up before the frame is disabled, so that it is not disabled while still
        // holding the focus.
        if (!_AValue && Fra->Focado()) {
            Fra->LiberarFoco();
        }
        Fra->SetHabilitado(_AValue);
        return Antes;
    }
    TCollectionItem* Col = EdFindFieldColumn(_AField);
    if (Col == nullptr) {
        // A grid that does not show the field, or another control.
        if (EhGrade(C)) {
            // Writing Enabled on the control here would switch the whole grid because of one field
            // it does not even show.
            return _AValue;
        }
        // Passing the wanted value as default makes a control without Enabled look as if it were
        // already in that state, so nothing is written.
        const bool Antes = LerBool(C, "Enabled", _AValue);
        if (Antes != _AValue) {
            GravarBool(C, "Enabled", _AValue);
            return Antes;
        }
        return _AValue;
    }
    const bool Antes = LerBool(Col, "Enabled", true);
    if (Antes != _AValue) {
        GravarBool(Col, "Enabled", _AValue);
        return Antes;
    }
    return _AValue;
}

bool TnDMClientDataSet::EdEnabledFields(bool _AEnabled) {
    // Holds the result of the last field or detail handled, not a summary of them. With nothing
    // handled it is the opposite of the request.
    bool Resultado = !_AEnabled;
    if (nClientDataSet == nullptr) {
        return Resultado;
    }
    const Integer N = nClientDataSet->FieldCount();
    for (Integer I = 0; I < N; ++I) {
        TField* F = nClientDataSet->Fields()->Fields(I);
        // Lookup fields, fields of the current index and those PodeAlterarEnabled refuses keep
        // their state, even when everything else is switched.
        if (F->Lookup() || EhCampoIndice(nClientDataSet, F) || !PodeAlterarEnabled(F)) {
            continue;
        }
        Resultado = EdEnabledField(F, _AEnabled);
    }
    if (auto* Vis = dynamic_cast<InFrmVisDataSet*>(FForm)) {
        for (Integer I = 0; I < Vis->DetalheCount(); ++I) {
            auto* Det = dynamic_cast<InFrmVisDataSet*>(Vis->GetDetalhes(I));
            TnClientDataSet* CDS = Det != nullptr ? Det->GetClientDataSet() : nullptr;
            // The detail's module is the owner of its client dataset. Calling the same method on
            // it carries the change down to details of details.
            auto* DM = CDS != nullptr ? dynamic_cast<TnDMClientDataSet*>(CDS->Owner()) : nullptr;
            if (DM == nullptr) {
                continue;
            }
            Resultado = DM->EdEnabledFields(_AEnabled);
            if (DmMaster() != nullptr) {
                ConfigurarActionForm({nActFInserir, nActFExcluir}, _AEnabled);
            }
        }
    }
    return Resultado;
}

void TnDMClientDataSet::EdEnabledFieldColor(TField* _AField, bool _AValue) {
    // Only a field frame has an edit colour; a field shown in a grid is left untouched.
    if (InFraControle* Fra = FrameDe(EdFindFieldControl(_AField))) {
        Fra->SetCorEdicao(_AValue);
    }
}

bool TnDMClientDataSet::PodeAlterarEnabled(TField*) {
    // Lets each field through, so in EdEnabledFields only lookup and index fields are held back.
    return true;
}

// ---- Visible -----------------------------------------------------------------------------------

bool TnDMClientDataSet::EdVisibleField(const QString& _AFieldName) {
    return EdVisibleField(nClientDataSetFindField(_AFieldName));
}

bool TnDMClientDataSet::EdVisibleField(const QString& _AFieldName, bool _AValue) {
    return EdVisibleField(nClientDataSetFindField(_AFieldName), _AValue);
}

bool TnDMClientDataSet::EdVisibleField(TField* _AField) {
    TComponent* C = EdFindFieldControl(_AField);
    if (C == nullptr) {
        return false;
    }
    if (InFraControle* Fra = FrameDe(C)) {
        return Fra->Visivel();
    }
    if (EhGrade(C)) {
        // In a grid the column decides: a field without one counts as hidden, even though the grid
        // itself is visible.
        return LerBool(EdFindFieldColumn(_AField), "Visible", false);
    }
    return LerBool(C, "Visible", false);
}

bool TnDMClientDataSet::EdVisibleField(TField* _AField, bool _AValue) {
    // Returns the requested value on each path, unlike EdEnabledField, which reports the earlier
    // state; a caller that wants to restore visibility must read it beforehand.
    if (_AField == nullptr) {
        return _AValue;
    }
    TComponent* C = EdFindFieldControl(_AField);
    if (C == nullptr) {
        if (nUtil::EhCloud()) {
            // Without a control there is nothing to show or hide, so in cloud mode the field's own
            // flag carries the setting.
            _AField->SetVisible(_AValue);
        }
        return _AValue;
    }
    InFraControle* Fra = FrameDe(C);
    if (Fra == nullptr && EhGrade(C)) {
        TnFieldDefinicao* Def = DefinicaoDe(_AField);
        TField* Companheiro = Def != nullptr ? Def->FieldLookup() : nullptr;
        // The lookup companion is switched along with its key field, so both columns appear or
        // disappear together. A field that is its own companion is excluded, because the call
        // would repeat itself without end.
        if (Companheiro != nullptr && Companheiro != _AField && EdVisibleField(Companheiro) != _AValue) {
            EdVisibleField(Companheiro, _AValue);
        }
        TCollectionItem* Col = EdFindFieldColumn(_AField);
        if (Col == nullptr) {
            return _AValue;
        }
        GravarBool(Col, "Visible", _AValue);
        return _AValue;
    }
    // As in EdEnabledField, the wanted value as default means that a control without a Visible
    // property is left alone.
    const bool Antes = Fra != nullptr ? Fra->Visivel() : LerBool(C, "Visible", _AValue);
    if (Antes != _AValue) {
        if (Fra != nullptr) {
            Fra->SetVisivel(_AValue);
        } else {
            GravarBool(C, "Visible", _AValue);
        }
        // The field's own flag follows only when the control's state really changed.
        _AField->SetVisible(_AValue);
    }
    return _AValue;
}

// ---- Focus, read-only, required, tab stop ------------------------------------------------------

bool TnDMClientDataSet::EdFocusedField(const QString& _AFieldName) {
    return EdFocusedField(nClientDataSetFindField(_AFieldName));
}

bool TnDMClientDataSet::EdFocusedField(const QString& _AFieldName, bool _AValue) {
    return EdFocusedField(nClientDataSetFindField(_AFieldName), _AValue);
}

bool TnDMClientDataSet::EdFocusedField(TField* _AField) {
    TComponent* C = EdFindFieldControl(_AField);
    if (C == nullptr) {
        return false;
    }
    if (InFraControle* Fra = FrameDe(C)) {
        return Fra->Focado();
    }
    TCollectionItem* Col = EdFindFieldColumn(_AField);
    // In a grid the field counts as focused when its column is the selected one. Whether the grid
    // itself holds the keyboard focus is not tested.
    const TPropInfo* P = rtl::GetPropInfo(C, QStringLiteral("SelectedIndex"));
    return Col != nullptr && P != nullptr && P->GetOrd(C) == Col->Index();
}

bool TnDMClientDataSet::EdFocusedField(TField* _AField, bool) {
    TComponent* C = EdFindFieldControl(_AField);
    if (C == nullptr) {
        return false;
    }
    if (InFraControle* Fra = FrameDe(C)) {
        // A disabled frame is not asked to take the focus; false tells the caller that the focus
        // stayed where it was.
        if (!Fra->Habilitado()) {
            return false;
        }
        Fra->Focar();
        return true;
    }
    if (TCollectionItem* Col = EdFindFieldColumn(_AField)) {
        // The column is selected before the grid gets the focus, so the focus lands on the field's
        // own cell.
        if (const TPropInfo* P = rtl::GetPropInfo(C, QStringLiteral("SelectedIndex")); P != nullptr && P->Writable) {
            P->SetOrd(C, Col->Index());
        }
        nDMClientDataSet_U::GanchoFocarControle(C);
    }
    return false;
}

TField* TnDMClientDataSet::FocusedField() {
    // Asks the fields in dataset order and returns the first that reports focus. In a grid that is
    // the field of the selected column; null means that no field reported it.
    const Integer N = nClientDataSetFieldCount();
    for (Integer I = 0; I < N; ++I) {
        TField* F = GetnClientDataSetField(I);
        if (EdFocusedField(F->FieldName())) {
            return F;
        }
    }
    return nullptr;
}

bool TnDMClientDataSet::EdReadOnlyField(const QString& _AFieldName) {
    return EdReadOnlyField(nClientDataSetFindField(_AFieldName));
}

bool TnDMClientDataSet::EdReadOnlyField(const QString& _AFieldName, bool _AValue) {
    return EdReadOnlyField(nClientDataSetFindField(_AFieldName), _AValue);
}

bool TnDMClientDataSet::EdReadOnlyField(TField* _AField) {
    return _AField != nullptr && _AField->ReadOnly();
}

bool TnDMClientDataSet::EdReadOnlyField(TField* _AField, bool _AValue) {
    if (_AField == nullptr) {
        return false;
    }
    // Read-only is a property of the field itself, so this works whatever control shows it. The
    // state before the call is returned.
    const bool Antes = _AField->ReadOnly();
    if (Antes != _AValue) {
        _AField->SetReadOnly(_AValue);
    }
    return Antes;
}

bool TnDMClientDataSet::EdRequiredField(TField* _AField) {
    return _AField != nullptr && _AField->Required();
}

bool TnDMClientDataSet::EdRequiredField(TField* _AField, bool _AValue) {
    if (_AField == nullptr) {
        return false;
    }
    const bool Antes = _AField->Required();
    // The requirement itself is kept in the field. The control only shows it, with a bold label in
    // a frame or a bold title over a grid column.
    _AField->SetRequired(_AValue);
    TComponent* C = EdFindFieldControl(_AField);
    if (InFraControle* Fra = FrameDe(C)) {
        Fra->SetLabelNegrito(_AValue);
    } else if (TCollectionItem* Col = EdFindFieldColumn(_AField)) {
        GravarBool(Col, "TituloNegrito", _AValue);
    }
    return Antes;
}

void TnDMClientDataSet::EdClearField(TField* _AField, bool _AValue) {
    // Writing a field outside edit or insert raises an error in the dataset, so the clear is
    // dropped then. A false _AValue does nothing; it does not bring a value back.
    if (_AValue && _AField != nullptr && _AField->DataSet() != nullptr && _AField->DataSet()->Active() &&
        EmEdicao(_AField->DataSet())) {
        _AField->Clear();
    }
}

bool TnDMClientDataSet::EdTabStopField(TField* _AField, bool _AValue) {
    TComponent* C = EdFindFieldControl(_AField);
    if (C == nullptr) {
        return false;
    }
    if (InFraControle* Fra = FrameDe(C)) {
        // Without an inner control the frame has no tab stop to read or set, so false is returned
        // and nothing changes.
        if (Fra->ControleInterno() == nullptr) {
            return false;
        }
        const bool Antes = Fra->TabStopInterno();
        Fra->SetTabStopInterno(_AValue);
        return Antes;
    }
    const bool Antes = LerBool(C, "TabStop", false);
    GravarBool(C, "TabStop", _AValue);
    return Antes;
}

void TnDMClientDataSet::SelecionarConteudo(TField* _AField) {
    TComponent* C = EdFindFieldControl(_AField);
    if (InFraControle* Fra = FrameDe(C)) {
        Fra->SelecionarTudo();
    } else if (C != nullptr) {
        nDMClientDataSet_U::GanchoSelecionarEditorGrade(C);
    }
}

void TnDMClientDataSet::SelecionarProximoControl(TField* _AField) {
    if (InFraControle* Fra = FrameDe(EdFindFieldControl(_AField))) {
        Fra->FocarProximo(ShiftOuBotaoEsquerdo());
    }
}

bool TnDMClientDataSet::IsSugerir(TField* _AField) {
    // A null field counts as empty, so the call then only asks whether the record is being edited
    // and no key or button holds the suggestion back.
    return EmEdicao(nClientDataSet) && (_AField == nullptr || _AField->IsNull()) && !ShiftOuBotaoEsquerdo();
}

// ---- Details -----------------------------------------------------------------------------------

namespace {
// The page of a detail (its parent when that is a tab sheet, i.e. has "TabVisible"); nil when the
// detail sits on the record form.
TComponent* PaginaDe(TComponent* ADetalhe) {
    TComponent* C = ADetalhe != nullptr ? ADetalhe->GetParentComponent() : nullptr;
    return C != nullptr && rtl::GetPropInfo(C, QStringLiteral("TabVisible")) != nullptr ? C : nullptr;
}

TComponent* ControlePaginas(TComponent* APagina) {
    return APagina->GetParentComponent();
}

Integer LerInteiro(const TObject* O, const char* ANome) {
    // A missing property reads as 0, and GravarInteiro ignores it, so positions can be handled on
    // components of unknown class.
    const TPropInfo* P = O != nullptr ? rtl::GetPropInfo(O, QLatin1String(ANome)) : nullptr;
    return P != nullptr ? static_cast<Integer>(P->GetOrd(O)) : 0;
}

void GravarInteiro(TObject* O, const char* ANome, Integer AValor) {
    const TPropInfo* P = O != nullptr ? rtl::GetPropInfo(O, QLatin1String(ANome)) : nullptr;
    if (P != nullptr && P->Writable) {
        P->SetOrd(O, AValor);
    }
}

bool PaginaCasa(TComponent* APagina, const QString& AClassName) {
    // The page is named "tab" plus the class name without its first letter, case ignored: the
    // class TFraItens belongs to the page tabFraItens. Renaming either side breaks the match
    // without any error.
    return APagina->Name().compare(QStringLiteral("tab") + AClassName.mid(1), Qt::CaseInsensitive) == 0;
}
}  // namespace

void TnDMClientDataSet::PosicionarSplitters(TComponent* AReferencia, bool AMostrar) {
    if (FForm == nullptr) {
        return;
    }
    TComponent* Barra = FForm->FindComponent(QStringLiteral("StatusBar"));
    // The status bar is taken by its usual name; failing that, the first component descending from
    // TStatusBar serves. If there is none, Barra stays null and the writes to it below are
    // ignored.
    if (Barra == nullptr) {
        for (Integer I = 0; I < FForm->ComponentCount() && Barra == nullptr; ++I) {
            if (DescendeDe(FForm->Components(I), "TStatusBar")) {
                Barra = FForm->Components(I);
            }
        }
    }
    for (Integer I = 0; I < FForm->ComponentCount(); ++I) {
        TComponent* S = FForm->Components(I);
        if (!DescendeDe(S, "TnSplitter")) {
            continue;
        }
        if (AMostrar) {
            // With the reference at 300, the status bar goes to 299 and the splitter to 301.
            // Hiding leaves the positions as they are and only changes visibility.
            const Integer Topo = LerInteiro(AReferencia, "Top");
            GravarInteiro(Barra, "Top", Topo - 1);
            GravarInteiro(S, "Top", Topo + 1);
        }
        GravarBool(S, "Visible", AMostrar);
    }
}

bool TnDMClientDataSet::EdVisibleDetalhe(const QString& _AClassName) {
    auto* Vis = dynamic_cast<InFrmVisDataSet*>(FForm);
    bool Resultado = false;
    if (Vis == nullptr) {
        return false;
    }
    for (Integer I = 0; I < Vis->DetalheCount(); ++I) {
        TComponent* D = Vis->GetDetalhes(I);
        if (D == nullptr) {
            continue;
        }
        // A detail on a tab page is answered by the page's TabVisible, one placed directly on the
        // record form by its own Visible.
        if (TComponent* Pag = PaginaDe(D)) {
            if (PaginaCasa(Pag, _AClassName)) {
                Resultado = LerBool(Pag, "TabVisible", false);
            }
        } else {
            Resultado = LerBool(D, "Visible", false);
        }
    }
    return Resultado;
}

bool TnDMClientDataSet::EdVisibleDetalhe(const QString& _AClassName, bool _AValue) {
    auto* Vis = dynamic_cast<InFrmVisDataSet*>(FForm);
    bool Resultado = false;
    if (Vis == nullptr) {
        return false;
    }
    // Keeps the page control of the last paged detail visited, so that its visibility can be
    // settled once after the loop.
    TComponent* Paginas = nullptr;
    for (Integer I = 0; I < Vis->DetalheCount(); ++I) {
        TComponent* D = Vis->GetDetalhes(I);
        if (D == nullptr) {
            continue;
        }
        if (TComponent* Pag = PaginaDe(D)) {
            Paginas = ControlePaginas(Pag);
            // A hidden page control is shown first when a detail is to appear; otherwise the new
            // page would stay out of sight. The splitters are moved next to it in the same step.
            if (Paginas != nullptr && !LerBool(Paginas, "Visible", true) && _AValue) {
                GravarBool(Paginas, "Visible", true);
                PosicionarSplitters(Paginas, true);
            }
            if (PaginaCasa(Pag, _AClassName) && LerBool(Pag, "TabVisible", false) != _AValue) {
                // Reached only when the state differs from the request, so !_AValue is the state
                // before the call.
                Resultado = !_AValue;
                GravarBool(Pag, "TabVisible", _AValue);
                break;
            }
        } else if (LerBool(D, "Visible", false) != _AValue) {
            Resultado = !_AValue;
            GravarBool(D, "Visible", _AValue);
            PosicionarSplitters(D, _AValue);
        }
    }
    if (Paginas != nullptr) {
        // The page control stays visible only while at least one detail page on it is. Hiding the
        // last such page hides the control as well.
        bool Alguma = false;
        for (Integer I = 0; I < Vis->DetalheCount(); ++I) {
            TComponent* Pag = PaginaDe(Vis->GetDetalhes(I));
            if (Pag != nullptr && ControlePaginas(Pag) == Paginas && LerBool(Pag, "TabVisible", false)) {
                Alguma = true;
            }
        }
        const bool Antes = LerBool(Paginas, "Visible", true);
        GravarBool(Paginas, "Visible", Alguma);
        // The splitters go only on the change from visible to hidden, so repeated calls on a
        // control already hidden do not touch them again.
        if (Antes && !Alguma) {
            PosicionarSplitters(Paginas, false);
        }
    }
    return Resultado;
}

// ---- Lookup value ------------------------------------------------------------------------------

QVariant TnDMClientDataSet::EdFindValueDataSetLookup(const QString& _AFieldNameLookup,
                                                     const QString& _AFieldNameValue) {
    // Looks the value up in two stages: first in the lookup dataset, then, if that gives null,
    // with a query on the lookup's own table. A failure outside the second stage ends in a warning
    // dialog and a null result, so callers must expect null and not an exception.
    QVariant Resultado = rtl::Null();
    try {
        TField* Campo = nClientDataSetFieldByName(_AFieldNameLookup);
        TnFieldDefinicao* Def = DefinicaoDe(Campo);
        if (Def == nullptr) {
            throw Exception(QStringLiteral("Campo sem definição: ") + _AFieldNameLookup);
        }
        TDataSet* Lookup = nullptr;
        // A lookup field tied to this key has priority, as its dataset is already known. The link
        // settings name the dataset only when that one is missing.
        if (Def->FieldLookup() != nullptr) {
            Lookup = Def->FieldLookup()->LookupDataSet();
        }
        if (Lookup == nullptr) {
            if (Def->LinkKeyFields().isEmpty() || Def->LinkLookupKeyFields().isEmpty()) {
                throw Exception(QStringLiteral("LinkKeyFields ou LinkLookupKeyFields esta nulo."));
            }
            if (Def->LinkLookupDataSetNome().isEmpty()) {
                throw Exception(QStringLiteral("LinkLookupDataSetNome esta nulo"));
            }
            // The dataset found is kept in the definition, so later lookups of this field do not
            // resolve the module name again.
            if (Def->DataSetLookup() == nullptr) {
                Def->SetDataSetLookup(nUtilDB::DataSetDoModulo(Def->LinkLookupDataSetNome()));
            }
            Lookup = Def->DataSetLookup();
            if (!Lookup->Active()) {
                nUtilDB::AbrirDataSet(Lookup);
            }
        }
        const QStringList Chaves = Def->LinkKeyFields().split(u';', Qt::SkipEmptyParts);
        const QStringList ChavesLookup = Def->LinkLookupKeyFields().split(u';', Qt::SkipEmptyParts);
        QVariantList Valores;
        bool TemNulo = false;
        for (const QString& C : Chaves) {
            const QVariant V = nClientDataSet->FieldByName(C)->Value();
            // A null key part rules out the query below, because in SQL a comparison with null
            // matches no row.
            TemNulo = TemNulo || rtl::VarIsNull(V);
            Valores << V;
        }
        // Lookup takes a plain value for one key field and an array of values for several, in the
        // order of the field list.
        const QVariant Chave = Valores.size() == 1 ? Valores.first() : rtl::VarArrayOf(Valores);
        {
            const bool Filtrado = Lookup->Filtered();
            const QString Filtro = Lookup->Filter();
            // The filter is lifted so that a row it hides can still be found. Volta puts back the
            // text and then the switch when the block is left, also after an exception, since
            // other users of the dataset rely on its filter.
            Lookup->SetFiltered(false);
            if (!Filtro.isEmpty()) {
                Lookup->SetFilter(QString());
            }
            TFinal Volta{[&] {
                if (!Filtro.isEmpty()) {
                    Lookup->SetFilter(Filtro);
                }
                Lookup->SetFiltered(Filtrado);
            }};
            // A module still waiting for its update on show is brought up to date first, so the
            // search runs on current rows.
            if (auto* DM = dynamic_cast<TnDMClientDataSet*>(Lookup->Owner()); DM != nullptr && DM->AtualizarDMOnShow()) {
                DM->DoAtualizarDM();
            }
            Resultado = Lookup->Lookup(Def->LinkLookupKeyFields(), Chave, _AFieldNameValue);
        }
        // The query serves for rows the lookup dataset has not loaded. It runs only with a
        // complete key, since a missing part could not identify a row.
        if (rtl::VarIsNull(Resultado) && !TemNulo && !Chaves.isEmpty()) {
            try {
                QStringList Condicoes;
                // Keys are paired by position and surplus ones ignored: the lookup keys X;Y with
                // the values 1 and 2 give "X = 1 and Y = 2".
                for (qsizetype I = 0; I < Chaves.size() && I < ChavesLookup.size(); ++I) {
                    Condicoes << ChavesLookup[I] + QStringLiteral(" = ") + nUtil::ValorParaSQL(Valores[I]);
                }
                QString Texto;
                // TDataSet itself declares no CommandText, so the property is sought by name at
                // run time; a class without it leaves the text empty.
                if (const TPropInfo* P = rtl::GetPropInfo(Lookup, QStringLiteral("CommandText"))) {
                    Texto = P->GetStr(Lookup);
                }
                // A table module's client dataset reads through its query's text.
                if (auto* Dono = dynamic_cast<TnDMDataSet*>(Lookup->Owner());
                    Texto.trimmed().isEmpty() && Dono != nullptr && Dono->nSQLDataSet != nullptr) {
                    Texto = Dono->nSQLDataSet->CommandText();
                }
                const QString Tabela = nUtilSQLToken_U::PegarTabelaSQL(Texto);
                if (nDMSQLDataSet_U::nDMSQLDataSet != nullptr && !Tabela.isEmpty()) {
                    // Several result fields arrive separated by semicolons and need commas in the
                    // SELECT list, so "A;B" becomes "A,B".
                    Resultado = nDMSQLDataSet_U::nDMSQLDataSet->PegarValorCampo(
                        Tabela, QString(_AFieldNameValue).replace(u';', u','), Condicoes.join(QStringLiteral(" and ")));
                }
            } catch (const std::exception& E) {
                // This stage is only a second attempt, so its failure is logged and gives null
                // without troubling the user with a dialog.
                nUtil::Logar(this, QStringLiteral("EdFindValueDataSetLookup ") + rtl::ExceptionMessage(E));
                Resultado = rtl::Null();
            }
        }
    } catch (const std::exception& E) {
        nDialogosDados::MostrarOk(
            QStringLiteral("Há problema de configuração no módulo: ") +
                nDMClientDataSet_U::TextoTipoForm(nClientDataSet->TipoForm()) + QStringLiteral(": ") +
                nClientDataSet->Caption + QStringLiteral("\r\nNão é recomendável utilizar o módulo, consulte o suporte.\r\n") +
                QStringLiteral("TnDMClientDataSet.EdFindValueDataSetLookup(") + _AFieldNameLookup + QStringLiteral(", ") +
                _AFieldNameValue + QStringLiteral(")Msg Original: ") + rtl::ExceptionMessage(E),
            mtWarning);
        Resultado = rtl::Null();
    }
    return Resultado;
}

// ---- Expressions -------------------------------------------------------------------------------

bool TnDMClientDataSet::ResultExpression(const QString& _AExpression) {
    // Registered before each evaluation, so the expression works on the dataset's fields as they
    // are now. A null result counts as false.
    FFieldExpression->RegistrarDatasetFields(nClientDataSet);
    const QVariant R = FFieldExpression->Execute(_AExpression, ftBoolean);
    return !rtl::VarIsNull(R) && rtl::VarToBool(R);
}

bool TnDMClientDataSet::ResultExpressionEnabled(TField* _AField) {
    TnFieldDefinicao* Def = DefinicaoDe(_AField);
    // An empty expression is evaluated here as well, whereas DoOnChangeExpression leaves it out,
    // so callers should check for one where that matters. The same holds for the two methods that
    // follow.
    return Def != nullptr && ResultExpression(Def->Expressoes()->ExpressaoEnabled());
}

bool TnDMClientDataSet::ResultExpressionRequired(TField* _AField) {
    TnFieldDefinicao* Def = DefinicaoDe(_AField);
    return Def != nullptr && ResultExpression(Def->Expressoes()->ExpressaoRequired());
}

bool TnDMClientDataSet::ResultExpressionVisible(TField* _AField) {
    TnFieldDefinicao* Def = DefinicaoDe(_AField);
    return Def != nullptr && ResultExpression(Def->Expressoes()->ExpressaoVisible());
}

void TnDMClientDataSet::AplicarMascara(TField* _AField, const QString& _AMascara) {
    // Numeric fields take the mask as a display format and their content is not touched. Other
    // fields take it as an edit mask and may have their text refitted.
    if (nUtil::EhTipoNumerico(_AField->DataType())) {
        if (auto* N = dynamic_cast<TNumericField*>(_AField)) {
            N->SetDisplayFormat(_AMascara);
        }
        return;
    }
    if (_AField->EditMask() != _AMascara) {
        _AField->SetEditMask(_AMascara);
    }
    if (EmEdicao(_AField->DataSet())) {
        // Refits the present text when a mask change leaves it with too many or too few digits. It
        // is written only if it differs, so an unchanged text does not mark the record as
        // modified.
        const QString Novo = AplicarDigitosMascara(_AMascara, _AField->Text());
        if (Novo != _AField->Text()) {
            _AField->SetEditText(Novo);
        }
    }
}

void TnDMClientDataSet::DoOnChangeExpression(TObject*) {
    // Nothing is evaluated while the dataset's controls are disabled. ExcluirDetalhe, for example,
    // disables those of the detail during its deletions, which spares a full pass for each deleted
    // row.
    if (FFieldExpression == nullptr || nClientDataSet == nullptr || nClientDataSet->ControlsDisabled() ||
        !nClientDataSet->Active()) {
        return;
    }
    TnFieldExpressionExecutor* X = FFieldExpression.get();
    X->RegistrarDatasetFields(nClientDataSet);
    InFraControle* Ativo = nullptr;
    if (auto* Vis = dynamic_cast<InFrmVisDataSet*>(FForm)) {
        try {
            TField* F = Vis->ActiveField();
            TnFieldDefinicao* Def = DefinicaoDe(F);
            try {
                Ativo = Def != nullptr ? FrameDe(Def->Control()) : nullptr;
            } catch (const std::exception& E) {
                nUtil::EnviarDebug(QStringLiteral("TnDMClientDataSet.ActiveControl ") + rtl::ExceptionMessage(E));
            }
            if (Ativo != nullptr) {
                // What the user is typing has not reached the field yet, so the control's text
                // replaces the registered value and the expressions react to it at once.
                X->RegistrarValor(F->FieldName(), Ativo->Text());
            }
        } catch (const std::exception& E) {
            nUtil::EnviarDebug(QStringLiteral("RegistrarValorDoControleParaFieldAtivo ") + rtl::ExceptionMessage(E));
        }
    }
    const TnTipoForm Tipo = nClientDataSet->TipoForm();
    // On scroll box and page forms the active frame's text is saved for each field and written
    // back after the visibility and mask steps, so half-typed input outlives changes made to the
    // controls.
    const bool Protege = Ativo != nullptr && EmEdicao(nClientDataSet) && (Tipo == ntfCadScrollBox || Tipo == ntfCadPage);
    const Integer N = nClientDataSet->FieldCount();
    for (Integer I = 0; I < N; ++I) {
        TField* F = nClientDataSet->Fields()->Fields(I);
        TnFieldDefinicao* Def = DefinicaoDe(F);
        if (Def == nullptr) {
            continue;
        }
        TnExpressoesField* E = Def->Expressoes();
        QString Salvo;
        bool Salvou = false;
        if (Protege) {
            try {
                // Read again for each field, because handling an earlier one may have changed the
                // active control's text.
                Salvo = Ativo->Text();
            } catch (const std::exception&) {
                Salvo.clear();
            }
            Salvou = true;
        }
        const auto Restaurar = [&] {
            if (Salvou) {
                Ativo->RestaurarTexto(Salvo);
            }
        };
        // The expressions run in a fixed order: enabled, required, visible, clear, mask, value.
        // Clear precedes value on purpose of the null test further down: a field emptied here can
        // receive its new value in the same pass.
        if (!E->ExpressaoEnabled().isEmpty()) {
            const QVariant R = X->Execute(E->ExpressaoEnabled(), F->DataType());
            // Null means that the expression decides nothing, so the control keeps its present
            // state. The required and visible steps follow the same rule.
            if (!rtl::VarIsNull(R)) {
                EdEnabledField(F, rtl::VarToBool(R));
            }
        }
        if (!E->ExpressaoRequired().isEmpty()) {
            const QVariant R = X->Execute(E->ExpressaoRequired(), F->DataType());
            if (!rtl::VarIsNull(R)) {
                EdRequiredField(F, rtl::VarToBool(R));
            }
        }
        if (!E->ExpressaoVisible().isEmpty()) {
            const QVariant R = X->Execute(E->ExpressaoVisible(), F->DataType());
            if (!rtl::VarIsNull(R)) {
                EdVisibleField(F, rtl::VarToBool(R));
            }
            Restaurar();
        }
        if (!E->ExpressaoClear().isEmpty() && EmEdicao(nClientDataSet) && !F->IsNull()) {
            const QVariant R = X->Execute(E->ExpressaoClear(), ftBoolean);
            // Here null counts as false, so an undecided expression does not erase what the field
            // holds.
            EdClearField(F, !rtl::VarIsNull(R) && rtl::VarToBool(R));
        }
        if (!E->ExpressaoMask().isEmpty()) {
            const QVariant R = X->Execute(E->ExpressaoMask(), ftString);
            if (!rtl::VarIsNull(R)) {
                AplicarMascara(F, rtl::VarToStr(R));
            }
            Restaurar();
        }
        // A field that already has a value is overwritten only with ForcarValor; otherwise the
        // expression acts as a default for an empty field.
        if (!E->ExpressaoValue().isEmpty() && EmEdicao(F->DataSet()) && (F->IsNull() || E->ForcarValor())) {
            const QVariant R = X->Execute(E->ExpressaoValue(), ftString);
            if (!rtl::VarIsNull(R) && !rtl::VarToStr(R).isEmpty()) {
                // Apostrophes are removed, so a result written as the literal 'ABC' is stored as
                // ABC.
                F->SetEditText(rtl::VarToStr(R).remove(u'\''));
                // Registered at once, so fields later in this loop already calculate with the new
                // value. Fields handled earlier used the old one, which makes the field order
                // significant.
                X->RegistrarValor(F->FieldName(), F->Value());
            }
        }
        // Called for each field that has a definition, even if none of its expressions changed
        // anything.
        if (Def->OnAfterExpression) {
            Def->OnAfterExpression(F);
        }
    }
}

// ---- Record actions ----------------------------------------------------------------------------

void TnDMClientDataSet::ConfigurarActionForm(const QList<TnActBtnForm>& _AListaActBtnForm, bool _AEnabled) {
    if (FForm == nullptr) {
        return;
    }
    const bool Grade = nClientDataSet != nullptr && nClientDataSet->TipoForm() == ntfCadGrid;
    TComponent* Barra = FForm->FindComponent(QStringLiteral("nToolBarCad"));
    for (TnActBtnForm Item : _AListaActBtnForm) {
        TComponent* Acao = AcharAcao(FForm, QLatin1String(NomeAcaoForm(Item)));
        if (Acao == nullptr) {
            continue;
        }
        // On a grid form the toolbar button is switched and the action's own Enabled is left
        // alone; nActFConsultar is the exception and goes the direct way, as do the actions of
        // other forms.
        if (Grade && Item != nActFConsultar) {
            if (Barra != nullptr) {
                // The button that lost its action before answers for it from then on.
                const auto Antes = FBotoesSemAcao.find(Acao);
                for (Integer I = 0; I < FForm->ComponentCount(); ++I) {
                    TComponent* B = FForm->Components(I);
                    const TPropInfo* P = rtl::GetPropInfo(B, QStringLiteral("Action"));
                    if (P == nullptr || B->GetParentComponent() != Barra) {
                        continue;
                    }
                    if (P->GetObject(B) == Acao) {
                        P->SetObject(B, nullptr);
                        // Once detached from its action, the button can be enabled or disabled on
                        // its own. The map keeps the pairing, because the next call can no longer
                        // recognise the button by its Action property.
                        FBotoesSemAcao[Acao] = B;
                    } else if (Antes == FBotoesSemAcao.end() || Antes->second != B) {
                        // Neither linked to the action now nor remembered as its former button, so
                        // the search goes on.
                        continue;
                    }
                    GravarBool(B, "Enabled", _AEnabled);
                    // One button answers for an action; further buttons are not examined.
                    break;
                }
            }
        } else {
            GravarBool(Acao, "Enabled", _AEnabled);
        }
        // The tag is set on both paths, so it records the wanted state even on grid forms, where
        // the action's Enabled does not show it.
        Acao->SetTag(_AEnabled ? 0 : 1);
    }
}

void TnDMClientDataSet::HabilitaDesabilitaActions(const QList<TDataSetAction>& _AActions, bool _AHabilitar) {
    QStringList Nomes;
    for (TDataSetAction A : _AActions) {
        // The wish is remembered for EhActionEnable in any case, even without a form. The actions
        // themselves are switched only when the object type is ntoCadastro.
        FEnableDisableActions[A] = _AHabilitar;
        Nomes << QLatin1String(NomeAcaoDataSet(A));
    }
    if (OperacoesClasse().PegarTipoObjeto() == ntoCadastro) {
        HabilitaDesabilitaActions(Nomes, _AHabilitar);
    }
}

void TnDMClientDataSet::HabilitaDesabilitaActions(const QStringList& _AActionsNames, bool _AHabilitar) {
    if (FForm == nullptr) {
        return;
    }
    for (const QString& Nome : _AActionsNames) {
        // A name without a matching action on this form is passed over, so one list can serve
        // forms with different actions.
        if (TComponent* A = AcharAcao(FForm, Nome)) {
            SetarTagEnabled(A, _AHabilitar);
        }
    }
}

bool TnDMClientDataSet::EhActionEnable(TDataSetAction _AAction) const {
    const auto It = FEnableDisableActions.find(_AAction);
    // An action that was never configured counts as enabled; only an explicit false in the map
    // disables it.
    return It == FEnableDisableActions.end() || It->second;
}
