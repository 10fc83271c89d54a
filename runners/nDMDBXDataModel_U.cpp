/*
 * Builds the data model behind the report generator. The constructor sets the display formats and
 * the options for writing SQL; CheckModel then loads the model file from the program folder and
 * adds further tables and fields in code, depending on the product and on a library file being
 * present. The loaded flag belongs to the process, not to an instance, so after one successful
 * load later calls return at once. A failed load is raised to the caller and leaves the flag
 * unset, whereas a std::exception from the start-up compile hook, which runs last, is only
 * reported.
 */
#include "runners/nDMDBXDataModel_U.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include "core/nUtil/Ganchos.h"
#include "core/nUtil/Modos.h"
#include "core/nUtil/Pilha.h"
#include "core/nUtil/Produto.h"
#include "platform/db/DB.h"
#include "platform/os/Process.h"
#include "platform/rtl/Exceptions.h"
#include "query/npqClass/npqTables.h"
#include "queryeditor/npq_DBX.h"
#include "ui/nFrmProcessamento_U.h"
#include "ui/nMessageDlg_U.h"

TARNEX_IMPLEMENT_CLASS(TnDMDBXDataModel) {}

namespace nDMDBXDataModel_U {

TnDMDBXDataModel* nDMDBXDataModel = nullptr;

namespace {
bool GCarregado = false;
QString GBibliotecaRevenda;
TCompilarInicio GCompilarInicio;

// The product name is part of the file name: for a ProductName of "X" the three files are
// DataModelX.ndm, DataModelX_text.ndm and DataModelX_BIN.ndm.
QString ArquivoNaPasta(const QString& AFim) {
    return QDir(rtl::ProgramFolder()).filePath(QStringLiteral("DataModel") + nUtil::PegarVersionInfo("ProductName") +
                                               AFim);
}
}  // namespace

QString ArquivoModelo() { return ArquivoNaPasta(QStringLiteral(".ndm")); }
QString ArquivoModeloTexto() { return ArquivoNaPasta(QStringLiteral("_text.ndm")); }
QString ArquivoModeloBinario() { return ArquivoNaPasta(QStringLiteral("_BIN.ndm")); }

QString BibliotecaRevenda() {
    // Setting an empty name therefore brings the default back.
    return GBibliotecaRevenda.isEmpty() ? QStringLiteral("nAdmRevenda.dll") : GBibliotecaRevenda;
}
void DefinirBibliotecaRevenda(const QString& ANome) { GBibliotecaRevenda = ANome; }
void DefinirCompilarInicio(TCompilarInicio AGancho) { GCompilarInicio = std::move(AGancho); }
// Drops only the flag; the model keeps its contents until the next CheckModel loads the file
// again.
void ReiniciarCarregado() { GCarregado = false; }

}  // namespace nDMDBXDataModel_U

namespace {

// The real-estate edition: the third product of the suite.
constexpr TnProduto npEdicaoImobiliaria = TnProduto(2);

// One row describes one field for CriarCampos. The flags only switch things on: false, like
// ntcEdit in Controle, leaves whatever CreateField gave the field. The texts are UTF-8 because the
// captions carry accents.
struct TCampoFixo {
    const char* Nome;
    TFieldType Tipo;
    Integer Tamanho;
    const char* Caption;
    Integer Posicao;  // -1: the field's default
    bool Chave;
    bool Esquerda;
    bool Nulo;
    TnTipoControle Controle;
};

// The first row is the only key and keeps its default position; the others are numbered 1 to 19 in
// row order, so a row inserted in the middle means renumbering those after it.
const TCampoFixo CamposPerrevenda[] = {
    {"CODIGOREVENDA", ftInteger, 10, "Revenda", -1, true, false, false, ntcEdit},
    {"NOMEREVENDA", ftString, 50, "Nome", 1, false, true, false, ntcEdit},
    {"LOGRADREVENDA", ftString, 15, "Logradouro", 2, false, true, false, ntcEdit},
    {"ENDERECOREVENDA", ftString, 40, "Endereço", 3, false, true, false, ntcEdit},
    {"COMPLENDERREVENDA", ftString, 20, "Complemento", 4, false, true, true, ntcEdit},
    {"NUMENDERREVENDA", ftInteger, 6, "Número", 5, false, true, false, ntcEdit},
    {"BAIRROREVENDA", ftString, 30, "Bairro", 6, false, true, false, ntcEdit},
    {"SIGLAESTADO", ftString, 2, "Estado", 7, false, true, false, ntcLinkEdit},
    {"CODIGOMUNIC", ftSmallint, 4, "Município", 8, false, false, false, ntcLinkEdit},
    {"CEPENDERREVENDA", ftString, 10, "CEP", 9, false, true, false, ntcEdit},
    {"DDD", ftSmallint, 4, "DDD", 10, false, false, false, ntcEdit},
    {"NUMEROFONE", ftInteger, 9, "Fone", 11, false, true, false, ntcEdit},
    {"NUMEROFAX", ftInteger, 9, "Fax", 12, false, true, false, ntcEdit},
    {"CNPJREVENDA", ftString, 18, "Inscrição Federal", 13, false, true, false, ntcEdit},
    {"INSCRESTAD", ftString, 25, "Inscrição Estadual", 14, false, true, false, ntcEdit},
    {"EMAIL", ftString, 100, "E-Mail", 15, false, true, true, ntcActEmail},
    {"CODIGOREVENDAREDIREC", ftInteger, 10, "Revenda Redirect", 16, false, true, true, ntcLinkEdit},
    {"CODIGOENVIOEMAIL", ftSmallint, 10, "Código Envio E-mail", 17, false, false, true, ntcLinkEdit},
    {"CODIGOCLIENTEREVENDA", ftInteger, 6, "Cliente", 18, false, false, true, ntcLinkEdit},
    {"DATABAIXA", ftDate, 10, "Data Baixa", 19, false, false, true, ntcActData},
};

// The first three rows form the key together, so the same service can appear again for the same
// CODIGOREVENDA with another start date.
const TCampoFixo CamposPerrevendaservico[] = {
    {"CODIGOREVENDA", ftInteger, 10, "Revenda", -1, true, false, false, ntcLinkEdit},
    {"CODIGOSERVICOESCRIT", ftSmallint, 4, "Serviço", 1, true, false, false, ntcLinkEdit},
    {"DATAINICIOREVENDASERVICO", ftDate, 10, "Data Inicio", 2, true, true, false, ntcEdit},
    {"PERCSERVICOREVENDA", ftFMTBcd, 2, "Percentual", 3, false, false, false, ntcEdit},
};

// The index of the live table with that alias, -1 without a message.
Integer IndiceSemErro(TnpqModel* AModelo, const QString& AApelido) {
    // A missing alias is an ordinary answer for the callers here, so the model's error display is
    // off during the lookup. It ends up on, whatever it was before.
    AModelo->ShowError = false;
    const Integer Indice = AModelo->GetTableAliasIndex(AApelido);
    AModelo->ShowError = true;
    return Indice;
}

// A field named and aliased ANome; an alias the table already has is left as it is.
TnpqField* CriarCampo(TnpqTable* ATabela, const QString& ANome, TFieldType ATipo, Integer ATamanho) {
    // Null means "already there", not a failure. Callers must test for it before they set
    // properties.
    if (ATabela->FieldByAlias(ANome) != nullptr) {
        return nullptr;
    }
    // CreateField answers an index, which Fields turns into the field object.
    return ATabela->Fields(ATabela->CreateField(ANome, ANome, ATipo, ATamanho));
}

void CriarCampos(TnpqTable* ATabela, const TCampoFixo* ACampos, size_t AQuantos) {
    for (size_t I = 0; I < AQuantos; ++I) {
        const TCampoFixo& C = ACampos[I];
        TnpqField* Campo = CriarCampo(ATabela, QString::fromUtf8(C.Nome), C.Tipo, C.Tamanho);
        // A field that came with the model file keeps its own caption, position and other
        // settings; nothing of the row is applied to it.
        if (Campo == nullptr) {
            continue;
        }
        Campo->SetCaption(QString::fromUtf8(C.Caption));
        // The test also guards the cast: -1 as a 16-bit Word would become position 65535.
        if (C.Posicao >= 0) {
            Campo->SetPosition(static_cast<Word>(C.Posicao));
        }
        if (C.Chave) {
            Campo->SetIsKey(true);
        }
        if (C.Nulo) {
            Campo->SetIsNullable(true);
        }
        if (C.Esquerda) {
            Campo->SetAlignment(taLeftJustify);
        }
        if (C.Controle != ntcEdit) {
            Campo->SetCtrlType(C.Controle);
        }
    }
}

// The table with that alias, created under "nSQLConnection" when there is none.
TnpqTable* TabelaOuCriar(TnpqModel* AModelo, const QString& ANome, const QString& AApelido) {
    // A table found by its alias keeps its definition, and the caller then adds only the fields it
    // lacks.
    Integer Indice = IndiceSemErro(AModelo, AApelido);
    if (Indice < 0) {
        Indice = AModelo->CreateTable(QStringLiteral("nSQLConnection"), ANome, AApelido);
    }
    return AModelo->Tables(Indice);
}

}  // namespace

TnDMDBXDataModel::TnDMDBXDataModel(TComponent* AOwner) : TComponent(AOwner) {
    // This component is passed as the owner, which is why the destructor has no delete for the
    // model.
    FModel = new TnpqDBXDataModel(this);
    FModel->SetName(QStringLiteral("npqDBXDataModel"));
    TnpqDisplay* D = FModel->Display();
    D->FormatCurrency = QStringLiteral("$#,0.00");
    // "ddddd", "c" and "t" stand for the short date, date with time, and short time of the current
    // regional settings, so these displays follow the user's locale, unlike DateFormat below.
    D->FormatDate = QStringLiteral("ddddd");
    D->FormatDateTime = QStringLiteral("c");
    D->FormatFloat = QStringLiteral("#,0.00");
    D->FormatTime = QStringLiteral("t");
    FModel->AutoJoin = true;
    FModel->AliasAs = false;
    FModel->AliasByTable = false;
    FModel->BooleanQuote = npqQuoteNone;
    // The slashes are quoted to be literal; a bare slash in such a format is replaced by the
    // locale's date separator.
    FModel->DateFormat = QStringLiteral("yyyy\"/\"mm\"/\"dd");
    FModel->DateQuote = QStringLiteral("\"");
    FModel->NameQuote = npqQuoteDouble;
    FModel->StringQuote = npqQuoteSingle;
    FModel->GroupBySelect = true;
    FModel->OrderByAlias = true;
    FModel->VerifyNames = true;
    FModel->JoinMethod = npqJoinFrom;
    FModel->OnGetDicionario = MakeEvent(this, &TnDMDBXDataModel::npqDBXDataModelGetDicionario);
    FModel->OnGetTipoRelatorio = MakeEvent(this, &TnDMDBXDataModel::npqDBXDataModelGetTipoRelatorioTESTE);
}

TnDMDBXDataModel::~TnDMDBXDataModel() {
    // The global pointer may refer to another instance, so it is cleared only when it points to
    // this one; left alone it would dangle.
    if (nDMDBXDataModel_U::nDMDBXDataModel == this) {
        nDMDBXDataModel_U::nDMDBXDataModel = nullptr;
    }
}

// Answers null to each request, so the model gets no dictionary field from this handler.
TField* TnDMDBXDataModel::npqDBXDataModelGetDicionario(TObject* /*Sender*/, TObject* /*_AParam*/) { return nullptr; }

void TnDMDBXDataModel::npqDBXDataModelGetTipoRelatorioTESTE(TObject* /*Sender*/, TStrings* /*_ATipos*/,
                                                           QString& /*_ASeparadorChave*/) {}

void TnDMDBXDataModel::CheckModel() {
    using namespace nDMDBXDataModel_U;
    // Skips the additions and the compile hook as well, not just the load.
    if (GCarregado) {
        return;
    }
    // Read once, so that the opening and closing of the progress window stay paired.
    const bool ComInterface = !nUtil::EhSemInterface();
    if (ComInterface) {
        nFrmProcessamento_U::IniciarProcessamento(
            QStringLiteral("Criando estrutura de tabelas para gerador de relatórios..."));
    }
    try {
        const QString Arquivo = ArquivoModelo();
        // Tested apart from the load, so that a missing file and an unreadable one give different
        // messages.
        if (!QFileInfo::exists(Arquivo)) {
            throw Exception(QStringLiteral("Arquivo do modelo de dados não encontrado: ") + Arquivo);
        }
        // LoadFromFile reports failure by its result; raising here sends both failures through the
        // one catch block that closes the progress window.
        if (!FModel->LoadFromFile(Arquivo)) {
            throw Exception(QStringLiteral("Não foi possível carregar o modelo de dados: ") + Arquivo);
        }
        if (ComInterface && nUtil::EhUsoInterno()) {
            // The copies are rewritten when either is missing or the text one is older than the
            // model file. Comparing the text file's time is enough because both are written
            // together. This happens before the additions below, so the copies hold the model as
            // loaded from the file.
            const QFileInfo Texto(ArquivoModeloTexto());
            if (!Texto.exists() || !QFileInfo::exists(ArquivoModeloBinario()) ||
                Texto.lastModified() < QFileInfo(Arquivo).lastModified()) {
                FModel->SaveToFileText(Texto.filePath());
                FModel->SaveToFile(ArquivoModeloBinario());
            }
        }
        // Set after the copies: an exception from any step above leaves it false, and the next
        // call starts over.
        GCarregado = true;
    } catch (...) {
        if (ComInterface) {
            nFrmProcessamento_U::FinalizarProcessamento();
        }
        // A bare throw passes on the original exception with its type intact.
        throw;
    }
    if (ComInterface) {
        nFrmProcessamento_U::FinalizarProcessamento();
    }

    // These come after the load because they look up the tables it brought and fill in only what
    // is missing.
    AdicionarCamposEdicao();
    AdicionarTabelasRevenda();

    if (GCompilarInicio) {
        try {
            GCompilarInicio();
        } catch (const std::exception& E) {
            // The report carries the message and the call stack. The exception stops here because
            // the model is already usable: the caller sees CheckModel return normally, and
            // internal-use mode also shows the text.
            const QString Texto = rtl::ExceptionMessage(E) + QStringLiteral("\r\n") + nUtil::PegarPilhaChamadas();
            nUtil::NotificarEvento(this, true, 1, Texto, 9, 0);
            if (nUtil::EhUsoInterno()) {
                nDialogs::nShowMessage(QStringLiteral("TnDMPowerParamCompilar: ") + Texto);
            }
        }
    }
}

void TnDMDBXDataModel::AdicionarCamposEdicao() {
    if (nUtil::PegarProduto() != npEdicaoImobiliaria) {
        return;
    }
    const Integer Indice = IndiceSemErro(FModel, QStringLiteral("Municipio"));
    // A model without this table is accepted as it is; the table is not created here.
    if (Indice < 0) {
        return;
    }
    TnpqTable* Tabela = FModel->Tables(Indice);
    CriarCampo(Tabela, QStringLiteral("NomeMunic"), ftString, 100);
    CriarCampo(Tabela, QStringLiteral("CodigoMunic"), ftString, 100);
}

void TnDMDBXDataModel::AdicionarTabelasRevenda() {
    // The presence of the library file is the switch for all that follows. It is only looked for,
    // not loaded.
    if (!QFileInfo::exists(QDir(rtl::ProgramFolder()).filePath(nDMDBXDataModel_U::BibliotecaRevenda()))) {
        return;
    }
    CriarCampos(TabelaOuCriar(FModel, QStringLiteral("PERREVENDA"), QStringLiteral("Perrevenda")), CamposPerrevenda,
                std::size(CamposPerrevenda));
    CriarCampos(TabelaOuCriar(FModel, QStringLiteral("PERREVENDASERVICO"), QStringLiteral("Perrevendaservico")),
                CamposPerrevendaservico, std::size(CamposPerrevendaservico));
    // Each pair is a table alias and the position its new field gets there: 45 in Cliente, 8 in
    // Escritorio.
    for (const auto& [Apelido, Posicao] : {std::pair{"Cliente", 45}, std::pair{"Escritorio", 8}}) {
        const QString Alias = QString::fromLatin1(Apelido);
        const Integer Indice = IndiceSemErro(FModel, Alias);
        if (Indice < 0) {
            continue;
        }
        // Caption and position are set only on a field made now; one that already exists is left
        // alone.
        if (TnpqField* Campo = CriarCampo(FModel->Tables(Indice), QStringLiteral("CODIGOREVENDA"), ftInteger, 10)) {
            Campo->SetCaption(QStringLiteral("Revenda"));
            Campo->SetPosition(static_cast<Word>(Posicao));
        }
        // A second lookup, by table name in capitals ("CLIENTE", "ESCRITORIO"), which need not
        // give the table found by alias. It runs even if no field was made above, and its field
        // gets no caption or position.
        if (TnpqTable* PorNome = FModel->TableByName(Alias.toUpper())) {
            CriarCampo(PorNome, QStringLiteral("CodigoRevenda"), ftInteger, 10);
        }
    }
}
