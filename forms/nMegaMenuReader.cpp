/*
 * Loads the menu configuration into a map of owned entries under upper-case keys and answers
 * lookups from it. CriarMegaMenuReader makes a reader through the function held in ClasseAtual,
 * then calls Carregar; from then on DoConfigAction asks FindConfig for an entry and copies it into
 * the action. The base class does the parsing, storing and fallback, while virtual hooks in the
 * derived reader build the keys. A lookup that misses adds an entry, so the map also grows after
 * loading.
 */
#include "forms/nMegaMenuReader.h"

#include <QFileInfo>

#include "core/nUtil/Produto.h"
#include "core/nUtilModulo.h"
#include "platform/classes/StringList.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"
#include "ui/nActionList_U.h"

namespace {

constexpr int CamposLidos = 8;
constexpr Integer IndicePadraoLinha = 900;

// Without the "act" prefix (any case).
QString SemPrefixoAct(const QString& Nome) {
    return Nome.left(3).toLower() == QLatin1String("act") ? Nome.mid(3) : Nome;
}

// Valor is written only on success, so the caller keeps control of the fallback. "12" gives 12; an
// empty text, "1.5" or a number too large for int returns false.
bool LerInteiro(const QString& Texto, Integer& Valor) {
    bool Ok = false;
    const int N = Texto.toInt(&Ok, 10);
    if (Ok) {
        Valor = N;
    }
    return Ok;
}

// Must stay above InicioUnidade, whose constructor assigns to it: statics of one unit are
// initialized in order of declaration.
nMegaMenuReader::TnMegaMenuReaderClass ClasseAtual = nMegaMenuReader::ClasseDe<TnMegaMenuReader>;

// The unit's start-up: the readers in use are TnMegaMenuReaderAntigo.
struct TInicioUnidade {
    TInicioUnidade() { ClasseAtual = nMegaMenuReader::ClasseDe<TnMegaMenuReaderAntigo>; }
} InicioUnidade;

}  // namespace

// --- TnCfgMegaMenu --------------------------------------------------------------------------------

std::unique_ptr<TnCfgMegaMenu> TnCfgMegaMenu::CreateFromLine(const QString& ALine) {
    // The first fields only: a line of thousands of "|" costs no more than a short one.
    QString Campos[CamposLidos];
    qsizetype Inicio = 0;
    // The <= lets a line ending in "|" yield its last, empty field. For "a|b" the starts are 0, 2
    // and then 4, which is past size 3 and ends the loop; the fields not reached stay empty.
    for (int I = 0; I < CamposLidos && Inicio <= ALine.size(); ++I) {
        qsizetype Fim = ALine.indexOf(u'|', Inicio);
        if (Fim < 0) {
            Fim = ALine.size();
        }
        if (I > 0) {  // field 0 is never read
            Campos[I] = ALine.mid(Inicio, Fim - Inicio);
        }
        Inicio = Fim + 1;
    }
    auto Config = std::make_unique<TnCfgMegaMenu>();
    Config->FModulo = nUtilModulo::PegarModuloIdentificador(Campos[1]);
    // Written as in the table (the usual case): share the table's text.
    const QString Identificador = nUtilModulo::PegarIdentificadorModulo(Config->FModulo);
    Config->FModuloName = Identificador == Campos[1] ? Identificador : Campos[1];
    Config->FNomeInterno = rtl::AnsiUpperCase(Campos[2]);
    Config->FCaption = Campos[3];
    Config->FCaminho = Campos[4];
    if (!LerInteiro(Campos[5], Config->FIndice)) {
        Config->FIndice = IndicePadraoLinha;
    }
    Config->FIcone = Campos[6];
    Config->FColunas = Campos[7];
    return Config;
}

// --- TnMegaMenuReader -----------------------------------------------------------------------------

TnMegaMenuReader::TnMegaMenuReader() = default;

TnMegaMenuReader::~TnMegaMenuReader() = default;

// Throws instead of being pure virtual because ClasseDe<TnMegaMenuReader> has to be able to
// instantiate this class.
QString TnMegaMenuReader::ChaveConfig(const TnCfgMegaMenu&) {
    throw EAbstractError(QStringLiteral("Abstract Error"));
}

QString TnMegaMenuReader::ChaveDefault(const QString&) {
    throw EAbstractError(QStringLiteral("Abstract Error"));
}

QString TnMegaMenuReader::ChaveNomeInterno(const QString&) {
    throw EAbstractError(QStringLiteral("Abstract Error"));
}

// An override may also reset the pointer; Carregar then skips that line.
void TnMegaMenuReader::AjustarConfig(std::unique_ptr<TnCfgMegaMenu>&) {}

TnPerModulo TnMegaMenuReader::ModuloAtual() {
    // A separate flag marks the value as read, so any module PegarModuloAtual returns is cached,
    // 255 included.
    if (!FTemModuloAtual) {
        FModuloAtual = nUtilModulo::PegarModuloAtual();
        FTemModuloAtual = true;
    }
    return FModuloAtual;
}

void TnMegaMenuReader::Carregar() {
    const QString Arquivo = nMegaMenuReader::ArquivoMegaMenu();
    if (!QFileInfo(Arquivo).isFile()) {
        return;
    }
    TStringList Linhas;
    Linhas.LoadFromFile(Arquivo);
    FDicConfig.reserve(static_cast<std::size_t>(Linhas.Count()));
    for (Integer I = 1; I < Linhas.Count(); ++I) {
        const QString Linha = Linhas[I];
        if (rtl::Trim(Linha).isEmpty()) {
            continue;
        }
        std::unique_ptr<TnCfgMegaMenu> Config = TnCfgMegaMenu::CreateFromLine(Linha);
        AjustarConfig(Config);
        if (Config == nullptr) {
            continue;
        }
        // The key is built while Config still owns the entry; the move into the map comes last.
        QString Chave = ChaveConfig(*Config);
        if (!Chave.isUpper()) {
            Chave = rtl::AnsiUpperCase(Chave);
        }
        if (!Chave.isEmpty()) {
            // A repeated key destroys the entry it replaces, so a second Carregar would end the
            // pointers FindConfig gave out for the keys it reloads.
            FDicConfig[Chave] = std::move(Config);
        }
    }
}

TnCfgMegaMenu* TnMegaMenuReader::FindConfig(const QString& ANomeInterno) {
    // With TnMegaMenuReaderAntigo and a module identifier "ABC", "actVendas" is looked up as
    // "ABCVENDAS" and then as "TABCVENDAS"; the T precedes the whole key.
    const QString Chave = rtl::AnsiUpperCase(ChaveNomeInterno(SemPrefixoAct(ANomeInterno)));
    if (auto It = FDicConfig.find(Chave); It != FDicConfig.end()) {
        return It->second.get();
    }
    if (auto It = FDicConfig.find(u'T' + Chave); It != FDicConfig.end()) {
        return It->second.get();
    }
    auto Config = std::make_unique<TnCfgMegaMenu>();
    Config->SetModulo(ModuloAtual());
    const auto Padrao = FDicConfig.find(rtl::AnsiUpperCase(ChaveDefault(ANomeInterno)));
    if (Padrao != FDicConfig.end()) {
        const TnCfgMegaMenu& D = *Padrao->second;
        Config->SetNomeInterno(rtl::AnsiUpperCase(ANomeInterno));
        Config->SetCaption(D.Caption());
        Config->SetCaminho(D.Caminho());
        Config->SetIndice(D.Indice());
        Config->SetIcone(D.Icone());
        Config->SetColunas(D.Colunas());
    } else {
        Config->SetNomeInterno(QStringLiteral("DEFAULT"));
        Config->SetCaminho(QStringLiteral("99 Operações"));
        Config->SetIndice(999);
    }
    TnCfgMegaMenu* Result = Config.get();
    // Stored under the key without the T, so the next lookup hits at the first find. Result stays
    // valid when the map rehashes, because the map holds pointers and not the entries themselves.
    FDicConfig[Chave] = std::move(Config);
    return Result;
}

void TnMegaMenuReader::DoConfigAction(TContainedAction* AAction) {
    // The cast also yields null for a null AAction, so both cases end here.
    auto* Acao = dynamic_cast<TnAction*>(AAction);
    if (Acao == nullptr) {
        return;
    }
    const TnCfgMegaMenu* Config = FindConfig(SemPrefixoAct(Acao->Name()));
    Acao->SetCaptionMegaMenu(Config->Caption().isEmpty() ? Acao->Caption() : Config->Caption());
    Acao->SetCaminhoMegaMenu(Config->Caminho());
    Acao->SetIndiceMegaMenu(Config->Indice());
}

// --- TnMegaMenuReaderAntigo -----------------------------------------------------------------------

QString TnMegaMenuReaderAntigo::ChaveConfig(const TnCfgMegaMenu& AConfig) {
    // Carregar drops entries with an empty key, so this is where lines of unknown modules are
    // filtered out.
    const QString Identificador = nUtilModulo::PegarIdentificadorModulo(AConfig.Modulo());
    return Identificador.isEmpty() ? QString() : rtl::AnsiUpperCase(Identificador + AConfig.NomeInterno());
}

QString TnMegaMenuReaderAntigo::ChaveDefault(const QString&) {
    return nUtilModulo::PegarIdentificadorModulo(ModuloAtual()) + QStringLiteral("DEFAULT");
}

QString TnMegaMenuReaderAntigo::ChaveNomeInterno(const QString& ANomeInterno) {
    // Has to join the same parts in the same order as ChaveConfig, or loaded lines would not be
    // found.
    return nUtilModulo::PegarIdentificadorModulo(ModuloAtual()) + rtl::AnsiUpperCase(ANomeInterno);
}

// --- Unit -----------------------------------------------------------------------------------------

namespace nMegaMenuReader {

QString ArquivoMegaMenu() {
    return QFileInfo(nUtil::ArquivoPrograma()).path() + u'/' + NomeArquivo;
}

TnMegaMenuReaderClass ClasseMegaMenuReader() {
    return ClasseAtual;
}

// Affects readers created afterwards, not existing ones. Value must not be null, since
// CriarMegaMenuReader calls it unchecked.
void DefinirClasseMegaMenuReader(TnMegaMenuReaderClass Value) {
    ClasseAtual = Value;
}

std::unique_ptr<TnMegaMenuReader> CriarMegaMenuReader() {
    std::unique_ptr<TnMegaMenuReader> Leitor = ClasseAtual();
    // Loading waits until construction is complete: called from the base constructor, the key
    // hooks would resolve to the throwing base versions.
    Leitor->Carregar();
    return Leitor;
}

}  // namespace nMegaMenuReader
