/*
 * Keeps named field templates in a sorted list and copies a template's properties onto fields
 * whose definition names it. RegistrarFields fills the list first; after that the Configurar
 * overloads narrow a dataset, a field or a name down to one target and one template, and the
 * three-argument overload does the copy, using the member FLista as working storage.
 * PegarNomeValores builds on this: it configures a field and then searches the name=value lines of
 * its definition. FieldsClassInfo hands out the one shared instance.
 */
#include "data/util/nUtilDicionario.h"

#include <QStringList>
#include <memory>
#include <mutex>

#include "core/nTypInfo.h"
#include "core/nUtil/Textos.h"
#include "data/connection/nDialogosDados.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nClientDataSet_U/FieldDefinicao.h"
#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"
#include "platform/rtl/Variant.h"

TARNEX_IMPLEMENT_CLASS(TnFieldsClassInfo) {}

namespace {

const QString ValidCharsNome = QStringLiteral("ValidChars");

QString NaoEncontrado(const QString& Nome) {
    return QStringLiteral("Dicionário não encontrado: ") + Nome;
}

// The definition a field publishes, or nil (a field class without one included).
TnFieldDefinicao* DefinicaoDe(TField* Campo) {
    return dynamic_cast<TnFieldDefinicao*>(nUtil::PegarDefinicao(Campo));
}

// Gives nullptr both for a missing entry and for an entry whose instance is not a TField, so
// callers cannot tell the two apart.
TField* CampoDe(const TnClassInfo* Info) {
    return Info != nullptr ? dynamic_cast<TField*>(Info->ClientInstance()) : nullptr;
}

// Variant equality of a list's value text and a value; a text that does not convert does not match.
bool MesmoValor(const QString& Texto, const QVariant& Valor) {
    try {
        return rtl::VarEquals(QVariant(Texto), Valor);
    } catch (const EVariantError&) {
        return false;
    }
}

}  // namespace

// The list owns its TnClassInfo objects. Sorting allows the lookup through Find, and dupError
// makes a second registration under the same name raise instead of adding another entry.
TnFieldsClassInfo::TnFieldsClassInfo() : TStringList(true) {
    SetSorted(true);
    SetDuplicates(dupError);
    // Sorted: the copy asks it once per property.
    FLista.SetSorted(true);
    FLista.SetDuplicates(dupIgnore);
}

TnFieldsClassInfo::~TnFieldsClassInfo() = default;

// Index is a position in name order, not registration order, so adding an entry can shift it. The
// unchecked cast relies on the list holding nothing but TnClassInfo objects.
TnClassInfo* TnFieldsClassInfo::ClassInfos(Integer Index) const {
    return static_cast<TnClassInfo*>(Objects(Index));
}

void TnFieldsClassInfo::SetClassInfos(Integer Index, TnClassInfo* Value) {
    TObject* const Anterior = Objects(Index);
    // Without this exit, storing the same pointer again would delete the object that stays in the
    // list.
    if (Anterior == Value) {
        return;
    }
    // The new object goes in before the old one is deleted, so the slot never holds a freed
    // pointer.
    PutObject(Index, Value);
    delete Anterior;
}

TnClassInfo* TnFieldsClassInfo::FindClassInfo(const QString& Nome) const {
    Integer Indice = 0;
    return Find(Nome, Indice) ? ClassInfos(Indice) : nullptr;
}

TnClassInfo* TnFieldsClassInfo::ClassInfoByName(const QString& Nome) const {
    TnClassInfo* const Info = FindClassInfo(Nome);
    if (Info == nullptr) {
        throw Exception(NaoEncontrado(Nome));
    }
    return Info;
}

// An unknown name raises, through ClassInfoByName; FindField returns nullptr for it instead.
TField* TnFieldsClassInfo::FieldByName(const QString& Dicionario) const {
    return CampoDe(ClassInfoByName(Dicionario));
}

TField* TnFieldsClassInfo::FindField(const QString& Dicionario) const {
    return CampoDe(FindClassInfo(Dicionario));
}

TField* TnFieldsClassInfo::Fields(Integer Index) const {
    return CampoDe(ClassInfos(Index));
}

void TnFieldsClassInfo::RegistrarFields(TDataSet* DataSet) {
    for (TField* Campo : *DataSet->Fields()) {
        auto Info = std::make_unique<TnClassInfo>(Campo);
        // Until AddObject succeeds the unique_ptr owns the info, so a rejected duplicate is freed
        // on the way out. Fields added before the failing one stay registered.
        try {
            AddObject(Campo->FieldName(), Info.get());
        } catch (EStringListError& E) {
            E.SetMessage(QStringLiteral("Dicionário já existe: ") + Campo->FieldName() + QStringLiteral(".\r\n") +
                         E.Message());
            throw;
        }
        Info.release();
    }
}

void TnFieldsClassInfo::Configurar(TField* Campo) {
    TnFieldDefinicao* const Def = DefinicaoDe(Campo);
    if (Def == nullptr || Def->Dicionario().isEmpty()) {
        return;
    }
    Configurar(Campo, Def->Dicionario());
}

// A missing template shows a message and leaves the field unchanged, so a loop over a dataset goes
// on to the next field. The definition's property list applies even when Dicionario is not the
// name stored in it.
void TnFieldsClassInfo::Configurar(TField* Campo, const QString& Dicionario) {
    TnClassInfo* const Modelo = FindClassInfo(Dicionario);
    if (Modelo == nullptr) {
        nDialogosDados::MostrarMensagem(NaoEncontrado(Dicionario));
        return;
    }
    TnClassInfo Alvo(Campo);
    Configurar(&Alvo, Modelo, DefinicaoDe(Campo));
}

void TnFieldsClassInfo::Configurar(TField* Campo, TField* Modelo) {
    TnClassInfo Alvo(Campo);
    TnClassInfo Origem(Modelo);
    Configurar(&Alvo, &Origem, DefinicaoDe(Campo));
}

// The definition's list has two meanings: with DicCopiarLista it names the properties to copy,
// otherwise the ones to leave out. A field without a definition gets the second mode with just the
// built-in exclusions.
void TnFieldsClassInfo::Configurar(TnClassInfo* Alvo, TnClassInfo* Modelo, TnFieldDefinicao* Definicao) {
    // FLista is refilled on each call, so no names carry over from the previous field. Its
    // dupIgnore setting lets a definition list a name that is added again below.
    FLista.Clear();
    bool CopiarLista = false;
    if (Definicao != nullptr) {
        FLista.AddStrings(*Definicao->DicListaProperty());
        CopiarLista = Definicao->DicCopiarLista();
    }
    TField* const CampoAlvo = CampoDe(Alvo);
    if (!CopiarLista) {
        // The platform keeps a lookup's wiring in FieldKind and the Lookup*/KeyFields properties;
        // DefinicaoConcreta is Definicao again.
        for (const char* Nome : {"DataSet", "Name", "Index", "Size", "Precision", "Required", "FieldName", "Lookup",
                                 "FieldKind", "LookupDataSet", "KeyFields", "LookupKeyFields", "LookupResultField",
                                 "LookupCache", "OnChange", "Dicionario", "DefinicaoConcreta"}) {
            FLista.Add(QLatin1String(Nome));
        }
        if (CampoAlvo != nullptr && CampoAlvo->Lookup()) {
            FLista.Add(QStringLiteral("DefaultExpression"));
            FLista.Add(QStringLiteral("CustomConstraint"));
        }
    }
    TField* const CampoModelo = CampoDe(Modelo);
    const bool ListaTemValidChars = FLista.IndexOf(ValidCharsNome) >= 0;
    // The equality covers both modes: a copy list must contain ValidChars (true == true), an
    // exclusion list must not (false == false). An exclusion list naming it gives false == true,
    // and the target keeps its own characters.
    if (CampoAlvo != nullptr && CampoModelo != nullptr && CopiarLista == ListaTemValidChars) {
        CampoAlvo->SetValidChars(CampoModelo->ValidChars());
    }
    Alvo->Assign(Modelo, &FLista, !CopiarLista, false);
}

void TnFieldsClassInfo::Configurar(TDataSet* DataSet) {
    // Fields are taken by position: a configured field may not change the list, but a handler
    // might.
    for (Integer I = 0; I < DataSet->Fields()->Count(); ++I) {
        Configurar(DataSet->Fields()->Fields(I));
    }
}

void TnFieldsClassInfo::Configurar(TnClientDataSet* DataSet) {
    // The cast selects the TDataSet overload; without it this method would call itself endlessly.
    Configurar(static_cast<TDataSet*>(DataSet));
}

void TnFieldsClassInfo::CopiarDefinicao(TField* Origem, TField* Destino) {
    nTypInfo::AssignObjectProps(Origem, Destino, QStringLiteral("Name;DataSet;DataType;Index;Size;Definicao"));
}

// Fields are paired by name, and those without a counterpart in Destino are skipped.
void TnFieldsClassInfo::CopiarDefinicao(TnClientDataSet* Origem, TnClientDataSet* Destino) {
    for (TField* Campo : *Origem->Fields()) {
        if (TField* const Outro = Destino->FindField(Campo->FieldName())) {
            CopiarDefinicao(Campo, Outro);
        }
    }
}

// Configures the field first, so that names held by its template reach the definition before the
// search; the call therefore changes the field. The first match wins: with "Ativo=1" and
// "Inativo=0", the value 0 gives "Inativo". An empty result also stands for no match or no
// definition.
QString TnFieldsClassInfo::PegarNomeValores(TField* Campo, const QVariant& Valor) {
    Configurar(Campo);
    TnFieldDefinicao* const Def = DefinicaoDe(Campo);
    if (Def == nullptr) {
        return QString();
    }
    TStrings* const Linhas = Def->NomesValores();
    for (Integer I = 0; I < Linhas->Count(); ++I) {
        const QString Linha = Linhas->Strings(I);
        const qsizetype Igual = Linha.indexOf(u'=');
        // A line without "=" counts as having an empty value, and is returned whole if that
        // matches. Otherwise the first "=" separates, so a value may itself contain one.
        if (MesmoValor(Igual < 0 ? QString() : Linha.mid(Igual + 1), Valor)) {
            return Igual < 0 ? Linha : Linha.left(Igual);
        }
    }
    return QString();
}

QString TnFieldsClassInfo::PegarNomeValores(TField* Campo) {
    return PegarNomeValores(Campo, Campo->Value());
}

// The registered template itself is the field configured and searched here, and an unknown name
// raises.
QString TnFieldsClassInfo::PegarNomeValores(const QString& Dicionario, const QVariant& Valor) {
    return PegarNomeValores(FieldByName(Dicionario), Valor);
}

// Valor may hold several values joined by ";". With "A=1;B=2;C=3", the value "3;1" gives "C" and
// "A" on separate lines, in the order of the values. An empty value has no parts and returns
// false.
bool TnFieldsClassInfo::TryGetNomeValor(const QString& NomesValores, const QVariant& Valor, QString& Resultado) {
    Resultado.clear();
    const QStringList Partes = rtl::VarToStr(Valor).split(u';', Qt::SkipEmptyParts);
    const QStringList Linhas = NomesValores.split(u';');
    bool Achou = false;
    for (const QString& Parte : Partes) {
        for (const QString& Linha : Linhas) {
            const qsizetype Igual = Linha.indexOf(u'=');
            // Unlike PegarNomeValores, lines without "=" are skipped. The loop does not stop at a
            // match, so names sharing a value are all collected.
            if (Igual < 0 || !MesmoValor(Linha.mid(Igual + 1), Parte)) {
                continue;
            }
            if (!Resultado.isEmpty()) {
                Resultado += QStringLiteral("\r\n");
            }
            Resultado += Linha.left(Igual);
            // A separate flag is needed because a matching line such as "=1" has an empty name and
            // would leave Resultado empty.
            Achou = true;
        }
    }
    return Achou;
}

namespace nUtilDicionario {

namespace {
std::mutex MutexRegistro;
std::unique_ptr<TnFieldsClassInfo> Registro;
}  // namespace

// Creates the registry on first use, with the lock keeping two simultaneous first calls from
// building two. The registry stays owned here, so callers must not delete the pointer.
TnFieldsClassInfo* FieldsClassInfo() {
    const std::lock_guard<std::mutex> Trava(MutexRegistro);
    if (!Registro) {
        Registro = std::make_unique<TnFieldsClassInfo>();
    }
    return Registro.get();
}

}  // namespace nUtilDicionario
