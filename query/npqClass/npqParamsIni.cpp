// Parameter values in ini sections, ".npr" files and ini text: one section per set, one key per
// parameter (its value trimmed, CR LF and apostrophes encoded), one ".TipoSeparar" key per
// parameter that splits runs.
#include <QFileInfo>
#include <QRegularExpression>

#include "core/nUtil/Datas.h"
#include "core/nUtil/Modos.h"
#include "core/nUtil/Utilitarios.h"
#include "core/nUtilArquivo/Ini.h"
#include "platform/classes/IniFile.h"
#include "platform/classes/StringList.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/StrUtils.h"
#include "platform/widgets/Controls.h"
#include "query/npqClass/npqIniText.h"
#include "query/npqClass/npqFilter.h"
#include "query/npqClass/npqModel.h"
#include "query/npqClass/npqParams.h"
#include "query/npqClass/npqParamsModulo.h"
#include "query/npqClass/npqPowerQuery.h"
#include "viewer/npqWords.h"

namespace {

// Joined to the alias to form the key, so a parameter "Loja" has its value under "Loja" and its
// split type under "Loja.TipoSeparar".
const QString TipoSepararSuffix = QStringLiteral(".TipoSeparar");

using npqIniText::Decode;
using npqIniText::Encode;
using npqIniText::TodayKeyword;

// The section header is there (a section holding only "=" counts); names compare as the ini
// class compares them, ignoring the case of A-Z only.
bool HasSection(const TMemIniFile& Ini, const QString& Section) {
    TStringList Names;
    Ini.ReadSections(Names);
    for (Integer I = 0; I < Names.Count(); ++I) {
        if (rtl::SameText(Names.Strings(I), Section)) {
            return true;
        }
    }
    return false;
}

// The split type is stored by its enum name, not its number, so renaming an enum value orphans
// what files already hold. A name with no match gives a negative ordinal, which becomes
// npqtsNenhuma rather than an error.
TnpqTipoSeparar ReadTipoSeparar(const TMemIniFile& Ini, const QString& Section, const QString& Alias) {
    const QString Name = Ini.ReadString(Section, Alias + TipoSepararSuffix, QString());
    const int Ordinal = EnumInfoOf(TnpqTipoSeparar{}).ValueOf(Name);
    return Ordinal < 0 ? npqtsNenhuma : static_cast<TnpqTipoSeparar>(Ordinal);
}

}  // namespace

// Hands back no ini: whatever pointer the caller passed is overwritten with null, so the caller
// has to test it before use.
void TnpqPowerParam::DoNotifyAbrirIniParams(TMemIniFile*& _AArqIni) {
    _AArqIni = nullptr;
}

// Tries the caller's name, then the owner's, then the caption, then "Padrao", so the result is
// never empty. It does not look into the file; writing uses this name directly, while reading goes
// through PegarNomeSectionLeitura.
QString TnpqPowerParam::PegarNomeSection(const QString& _ASection) const {
    QString Name = NomeSecaoValido(_ASection);
    if (Name.isEmpty()) {
        Name = NomeSecaoValido(SecaoDoDono());
    }
    return Name.isEmpty() ? SecaoSemDono() : Name;
}

// Gives the raw name, which PegarNomeSection still has to clean. A filter or a parameter module
// goes by its class name, a query by its report name. With no parent the casts give null and the
// result is empty, which sends the caller on to SecaoSemDono.
QString TnpqPowerParam::SecaoDoDono() const {
    if (dynamic_cast<const TnpqPowerFilter*>(FParent) != nullptr || ModuloParams() != nullptr) {
        return QString::fromLatin1(FParent->ClassName());
    }
    if (const auto* Query = dynamic_cast<const TnpqPowerQuery*>(FParent)) {
        return Query->ReportName;
    }
    return QString();
}

QString TnpqPowerParam::SecaoSemDono() const {
    const QString Name = NomeSecaoValido(FCaption);
    return Name.isEmpty() ? QStringLiteral("Padrao") : Name;
}

// The fallback to the older section applies only when the caller named none. A name the caller
// gave is returned even if the file lacks it, so that the caller notices the absence instead of
// reading another set's values.
QString TnpqPowerParam::PegarNomeSectionLeitura(const TMemIniFile& _AIni, const QString& _ASection) const {
    const QString Section = PegarNomeSection(_ASection);
    if (HasSection(_AIni, Section) || !NomeSecaoValido(_ASection).isEmpty()) {
        return Section;
    }
    // Files written before the owner named the section keep being read.
    const QString Anterior = SecaoSemDono();
    // With neither section present the owner's name comes back, so callers must still check with
    // HasSection.
    return HasSection(_AIni, Anterior) ? Anterior : Section;
}

// Control characters become spaces first, and only then are the ends trimmed: a tab, "Vendas" and
// a CR LF give "Vendas", while a tab inside the name stays as one space. A blank name gives an
// empty string, which the callers take as "no name given".
QString TnpqPowerParam::NomeSecaoValido(const QString& _ANome) {
    // A control character would end the header line or be dropped around the name on reading.
    QString Name = _ANome;
    for (QChar& C : Name) {
        if (C.unicode() < u' ') {
            C = u' ';
        }
    }
    qsizetype Begin = 0;
    qsizetype End = Name.size();
    while (Begin < End && Name[Begin] == u' ') {
        ++Begin;
    }
    while (End > Begin && Name[End - 1] == u' ') {
        --End;
    }
    return Name.mid(Begin, End - Begin);
}

// A cast across to an interface: null when there is no parent or the parent does not implement
// InpqModuloParams, so callers must allow for null.
InpqModuloParams* TnpqPowerParam::ModuloParams() const {
    return dynamic_cast<InpqModuloParams*>(FParent);
}

// All three conditions must hold: the program-wide permission, no veto from the owning module if
// there is one, and, in a web program, running as a job.
bool TnpqPowerParam::PodeUsarIni() const {
    const InpqModuloParams* Modulo = ModuloParams();
    return nUtil::PodeGravarIniParams() && (Modulo == nullptr || !Modulo->NaoGravarIniParams()) &&
           (nUtil::EhJob() || !nUtil::EhProgramaWeb());
}

// Without a data model the answer is an empty string, which ReadValues treats as "no external
// value".
QString TnpqPowerParam::ExternalVar(const QString& Name) const {
    return FDataModel != nullptr ? FDataModel->GetExternalVar(Name) : QString();
}

std::unique_ptr<TMemIniFile> TnpqPowerParam::OpenFile(const QString& _AFileName, const QString& _ASection,
                                                      bool _AModoArquivoAlternativo) const {
    // The suffix is compared without case, so "Filtro.NPR" is an ".npr" file too.
    const bool NotNpr =
        QFileInfo(_AFileName).suffix().compare(QLatin1String("npr"), Qt::CaseInsensitive) != 0;
    // The hook may supply the ini in two cases: the caller asks for the alternative mode, or the
    // file is not ".npr" and no section was named. An ".npr" file outside the alternative mode is
    // therefore opened directly.
    if (nUtilArquivo::GanchoGuardarIniUsuarioBanco() &&
        (_AModoArquivoAlternativo || (NotNpr && _ASection.isEmpty())) &&
        nUtilArquivo::GanchoCriarMemIniFile.Atribuido()) {
        // The unique_ptr takes ownership, so the hook has to return an object that can be deleted
        // and that nobody else deletes.
        return std::unique_ptr<TMemIniFile>(nUtilArquivo::GanchoCriarMemIniFile(_AFileName));
    }
    return std::make_unique<TMemIniFile>(_AFileName);
}

void TnpqPowerParam::LoadParamFromFile(const QString& _AFileName, const QString& _ASection,
                                       bool _AModoArquivoAlternativo, const QString& _AParamsToIgnore) {
    std::unique_ptr<TMemIniFile> Ini = OpenFile(_AFileName, _ASection, _AModoArquivoAlternativo);
    // A "processo" argument on the command line wins over the section the caller asked for, and
    // gets no fallback to the older section name.
    QString Section = NomeSecaoValido(nUtil::GetCmdLineArg(QStringLiteral("processo"), QStringLiteral("-/\\"), u':'));
    if (Section.isEmpty()) {
        Section = PegarNomeSectionLeitura(*Ini, _ASection);
    }
    // Checked before any value is read, so a file without the section raises and leaves the
    // parameters as they were.
    if (!HasSection(*Ini, Section)) {
        throw EnArquivoParamsInvalido(QStringLiteral("Arquivo \"%1\" inválido.").arg(_AFileName));
    }
    LoadParamFromIni(*Ini, Section, _AParamsToIgnore);
}

// FromText changes three rules: the ignore list is not consulted, parameters whose control is
// disabled are skipped, and an empty value leaves the current one in place.
void TnpqPowerParam::ReadValues(TMemIniFile& Ini, const QString& Section, const QString& _AParamsToIgnore,
                                bool FromText) {
    // The semicolons at both ends allow whole-name matches: "Loja;Data" becomes ";LOJA;DATA;",
    // where ";LOJA;" is found but ";LOJ;" is not.
    const QString Ignore = u';' + _AParamsToIgnore.toUpper() + u';';
    for (TnpqParamItem* Item : FParams) {
        if (Item == nullptr || Item->IsDeleted) {
            continue;
        }
        if (!FromText && Ignore.contains(u';' + Item->Alias().toUpper() + u';')) {
            continue;
        }
        if (Item->Visible()) {
            if (FromText && Item->Control() != nullptr && !Item->Control()->Enabled()) {
                continue;
            }
            // For "Loja" the default is the external variable "Loja_Pad". It is used when the key
            // is absent, and passes through Decode just as a stored value does.
            const QString Default = ExternalVar(Item->Alias() + QStringLiteral("_Pad")).trimmed();
            QString Value = Decode(Ini.ReadRawString(Section, Item->Alias(), Default));
            if (Item->ParType() == npqptOrderBy && Value == u"-2") {
                Value = Default;
            }
            if (!FromText || !Value.isEmpty()) {
                Item->SetValue(Value);
            }
            // Set even when an empty text value was passed over above, so a missing key resets the
            // split type to npqtsNenhuma.
            Item->SetTipoSeparar(ReadTipoSeparar(Ini, Section, Item->Alias()));
        } else {
            // An invisible parameter takes nothing from the ini: a non-blank external variable
            // wins, and otherwise a value holding the today keyword is replaced by the current
            // date.
            const QString External = ExternalVar(Item->Alias());
            if (!External.trimmed().isEmpty()) {
                Item->SetValue(External);
            } else if (Item->Value().trimmed().toUpper() == TodayKeyword()) {
                Item->SetValue(rtl::DateToStr(nUtil::DataHoraAtual()));
            }
        }
    }
}

void TnpqPowerParam::LoadParamFromIni(TMemIniFile& _AIniFile, const QString& _ASection,
                                      const QString& _AParamsToIgnore) {
    ReadValues(_AIniFile, _ASection, _AParamsToIgnore, false);
}

void TnpqPowerParam::LoadParamFromText(const QString& _AIniParams, const QString& _ASection) {
    // The braces matter: with QString() in their place this line would declare a function, not an
    // object.
    TMemIniFile Ini(QString{});
    Ini.SetText(_AIniParams);
    const QString Section = PegarNomeSectionLeitura(Ini, _ASection);
    // Unlike LoadParamFromFile, a text without the section is passed over silently and the
    // parameters keep their values.
    if (HasSection(Ini, Section)) {
        ReadValues(Ini, Section, QString(), true);
    }
}

// Items marked not to be written are skipped altogether, so keys they already have in the section
// stay untouched. The others have each key either written or deleted, which keeps stale entries
// from returning on the next load.
void TnpqPowerParam::WriteValues(TMemIniFile& Ini, const QString& Section) {
    for (TnpqParamItem* Item : FParams) {
        if (Item == nullptr || Item->NaoGravarValorIni()) {
            continue;
        }
        // Secret parameters and invisible user parameters must not reach the file. Their value key
        // is deleted rather than skipped, which also removes a value stored earlier; their split
        // type is still written.
        const bool Keep = !Item->Secreto() && !(!Item->Visible() && Item->ParType() == npqptUser);
        if (Keep) {
            Ini.WriteString(Section, Item->Alias(), Encode(Item->Value().trimmed()));
        } else {
            Ini.DeleteKey(Section, Item->Alias());
        }
        if (Item->TipoSeparar() != npqtsNenhuma) {
            Ini.WriteString(Section, Item->Alias() + TipoSepararSuffix,
                            EnumInfoOf(TnpqTipoSeparar{}).NameOf(Item->TipoSeparar()));
        } else {
            Ini.DeleteKey(Section, Item->Alias() + TipoSepararSuffix);
        }
    }
    // An empty key leaves a section holding only "=", so that HasSection finds the section of a
    // set without parameters and LoadParamFromFile does not reject the file.
    if (FParams.empty()) {
        Ini.WriteString(Section, QString(), QString());
    }
}

void TnpqPowerParam::SaveParamToFile(const QString& _AFileName, const QString& _ASection,
                                     bool _AModoArquivoAlternativo) {
    if (!PodeUsarIni()) {
        return;
    }
    std::unique_ptr<TMemIniFile> Ini = OpenFile(_AFileName, _ASection, _AModoArquivoAlternativo);
    // Writes under the current name even if the values were read from the older section; later
    // reads find the new section first.
    WriteValues(*Ini, PegarNomeSection(_ASection));
    // WriteValues changes the ini in memory; without this call nothing reaches the file.
    Ini->UpdateFile();
}

// The counterpart of LoadParamFromText. The result is empty when PodeUsarIni refuses.
QString TnpqPowerParam::GetParamsToIni(const QString& _ASection) {
    if (!PodeUsarIni()) {
        return QString();
    }
    TMemIniFile Ini(QString{});
    WriteValues(Ini, PegarNomeSection(_ASection));
    return Ini.Text();
}

void TnpqPowerParam::SetarNaoGravarValorIniParams(bool _ANaoGravar) {
    for (TnpqParamItem* Item : FParams) {
        if (Item != nullptr) {
            Item->SetNaoGravarValorIni(_ANaoGravar);
        }
    }
}
