/*
 * Gathers SQL commands into procedural blocks and sends them to the server block by block.
 * TBlockCommand::AddCommand puts a command in the last TBlockSQL and opens another through the
 * virtual NovoBloco when the limit is reached; the self-executing classes answer that call by
 * running the full block and starting empty. TBlockSQL wraps its commands in the syntax of its
 * connection kind and, for PostgreSQL, can join neighbouring plain inserts. TCommandInsert builds
 * inserts from values, and TConvBlockCommand wraps commands so that chosen database errors are
 * ignored.
 */
#include "data/commands/nUtilCommand.h"

#include <optional>

#include "core/nUtil/LiteraisSQL.h"
#include "core/nUtil/Utilitarios.h"
#include "core/nUtilLogar.h"
#include "data/commands/nUtilSequence.h"
#include "data/connection/nDMConexao_U.h"
#include "data/connection/nSQLConnection_U.h"
#include "data/util/nUtilDB/Catalogo.h"
#include "platform/db/Params.h"
#include "platform/db/drivers/SQLLexer.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variant.h"

namespace {

const QString QuebraLinha = QStringLiteral("\r\n");

// "$$", or the first "$tnx<n>$" that the body does not hold.
QString MarcaCorpo(const QString& Corpo) {
    // PostgreSQL ends a dollar-quoted body at the first repeat of its marker, so the marker must
    // not occur in the commands. With "$$" and "$tnx1$" both in the body, the answer is "$tnx2$".
    if (!Corpo.contains(QLatin1String("$$"))) {
        return QStringLiteral("$$");
    }
    for (int N = 1;; ++N) {
        const QString Marca = QStringLiteral("$tnx%1$").arg(N);
        if (!Corpo.contains(Marca)) {
            return Marca;
        }
    }
}

// A plain insert of literals: "insert into T(c1,...) values(v1,...)" and nothing after it.
struct TInsertSimples {
    // The views point into the command text given to the reader, so that string must outlive this
    // record and stay unchanged.
    QStringView Comando;
    QStringView Cabeca;  // up to and with "values"
    QStringView Linha;   // "(v1,...)"
    QString Chave;       // the table and column names as written
};

// Reads the tokens of a plain insert; anything else (comments, expressions, functions,
// sequences, DEFAULT, a ";" or any clause after the values) is not one.
class TLeitorInsert {
public:
    explicit TLeitorInsert(QStringView ATexto) : S(ATexto) {}

    // Walks the text once, P moving past each part as it is recognised, and gives up at the first
    // that does not fit. "insert into T (a, b) values (1, 2)" yields Chave "T(a,b,", Cabeca up to
    // "values" and Linha "(1, 2)". Leaving blanks out of Chave lets differently spaced column
    // lists match; upper and lower case still count as different.
    std::optional<TInsertSimples> Ler() {
        TInsertSimples R;
        R.Comando = S;
        if (!Palavra("insert") || !Palavra("into") || !Nome(R.Chave)) {
            return std::nullopt;
        }
        if (Simbolo(u'.')) {
            R.Chave += u'.';
            if (!Nome(R.Chave)) {
                return std::nullopt;
            }
        }
        if (!Simbolo(u'(')) {
            return std::nullopt;
        }
        R.Chave += u'(';
        do {
            if (!Nome(R.Chave)) {
                return std::nullopt;
            }
            R.Chave += u',';
        } while (Simbolo(u','));
        if (!Simbolo(u')') || !Palavra("values")) {
            return std::nullopt;
        }
        R.Cabeca = S.first(P);
        Espacos();
        const qsizetype Inicio = P;
        if (!Simbolo(u'(')) {
            return std::nullopt;
        }
        do {
            if (!Literal()) {
                return std::nullopt;
            }
        } while (Simbolo(u','));
        if (!Simbolo(u')')) {
            return std::nullopt;
        }
        R.Linha = S.sliced(Inicio, P - Inicio);
        Espacos();
        // A rest such as "returning ID" rules the command out, since further rows could not be
        // appended after it.
        if (P != S.size()) {
            return std::nullopt;
        }
        return R;
    }

private:
    // The server's blanks only: a wider blank (no-break space) is no separator there.
    void Espacos() {
        while (P < S.size() && (S[P] == u' ' || (S[P] >= u'\t' && S[P] <= u'\r'))) {
            ++P;
        }
    }
    bool Simbolo(QChar C) {
        Espacos();
        if (P < S.size() && S[P] == C) {
            ++P;
            return true;
        }
        return false;
    }
    // The word W (lower case) in any case, whole.
    bool Palavra(const char* APalavra) {
        const QLatin1StringView W(APalavra);
        Espacos();
        const qsizetype Fim = P + W.size();
        // The size is tested before slicing, which must stay within the text. The character after
        // the word counts too: "intoX" is not "into".
        if (Fim > S.size() || S.sliced(P, W.size()).compare(W, Qt::CaseInsensitive) != 0 ||
            (Fim < S.size() && dbdriver::lexer::IsIdentChar(S[Fim]))) {
            return false;
        }
        P = Fim;
        return true;
    }
    // A name, plain or in double quotes, appended as written.
    bool Nome(QString& AChave) {
        Espacos();
        const qsizetype Inicio = P;
        if (P < S.size() && S[P] == u'"') {
            // Fewer than three characters means an empty name between its quotes, which is
            // refused.
            if (!Aspas(u'"') || P - Inicio < 3) {
                return false;
            }
        } else if (P < S.size() && dbdriver::lexer::IsIdentStart(S[P])) {
            while (P < S.size() && dbdriver::lexer::IsIdentChar(S[P])) {
                ++P;
            }
        } else {
            return false;
        }
        AChave += S.sliced(Inicio, P - Inicio);
        return true;
    }
    // '...' (quotes doubled inside), a number with an optional sign, decimals and exponent, or
    // null, true or false.
    bool Literal() {
        Espacos();
        if (P >= S.size()) {
            return false;
        }
        if (S[P] == u'\'') {
            return Aspas(u'\'') && !ColadoEmNome();
        }
        if (Palavra("null") || Palavra("true") || Palavra("false")) {
            return true;
        }
        // Only digits or a "." may follow the sign, so "--" is refused and a comment is not taken
        // for a number.
        if (S[P] == u'-' || S[P] == u'+') {
            ++P;
            Espacos();
        }
        const qsizetype Inicio = P;
        Digitos();
        if (P < S.size() && S[P] == u'.') {
            ++P;
            Digitos();
        }
        // At least one digit is needed: "5.", ".5" and "5.25" pass, a lone "." does not.
        if (P == Inicio || (P - Inicio == 1 && S[Inicio] == u'.')) {
            return false;
        }
        if (P < S.size() && (S[P] == u'e' || S[P] == u'E')) {
            ++P;
            if (P < S.size() && (S[P] == u'-' || S[P] == u'+')) {
                ++P;
            }
            // "1e+5" passes, "1e" and "1e+" are refused.
            const qsizetype Expoente = P;
            Digitos();
            if (P == Expoente) {
                return false;
            }
        }
        return !ColadoEmNome();
    }
    // The text quoted by Q at P (Q doubled inside stands for itself); false when it never closes.
    bool Aspas(QChar Q) {
        // In 'a''b' the search steps over the doubled quote and stops at the last one, leaving P
        // just after it. P does not move when the text never closes.
        for (qsizetype J = P + 1; J < S.size(); ++J) {
            if (S[J] != Q) {
                continue;
            }
            if (J + 1 < S.size() && S[J + 1] == Q) {
                ++J;
                continue;
            }
            P = J + 1;
            return true;
        }
        return false;
    }
    void Digitos() {
        while (P < S.size() && S[P] >= u'0' && S[P] <= u'9') {
            ++P;
        }
    }
    // A literal glued to a name or another quote ("1a", "'a'b", "'a''") is something else.
    bool ColadoEmNome() const {
        return P < S.size() && (dbdriver::lexer::IsIdentChar(S[P]) || S[P] == u'\'' || S[P] == u'"');
    }

    QStringView S;
    qsizetype P = 0;
};

std::optional<TInsertSimples> LerInsertSimples(QStringView Comando) {
    return TLeitorInsert(Comando).Ler();
}

// Restores the process-wide kind when the scope ends, however it ends.
class TTrocaTipoCon {
public:
    explicit TTrocaTipoCon(TBlockCommand& ABloco) : FBloco(ABloco) { FBloco.TipoConTrocar(); }
    ~TTrocaTipoCon() { FBloco.TipoConRestore(); }
    // A copy would put the former kind back as soon as the first of the two objects ended.
    TTrocaTipoCon(const TTrocaTipoCon&) = delete;
    TTrocaTipoCon& operator=(const TTrocaTipoCon&) = delete;

private:
    TBlockCommand& FBloco;
};

}  // namespace

// --- TBlockSQL ----------------------------------------------------------------------------------

QString TBlockSQL::Sql() const {
    return Montar(FCommandList);
}

// No commands give an empty text, not an empty block, even with FComandosInicial set;
// ExecutarTodos and ExecuteBlock skip such texts. On Firebird one command X becomes "execute block
// as begin X;", a line break and "end;". Without FIncluirPontoEVirgula a command must bring
// whatever terminator it needs.
QString TBlockSQL::Montar(const QStringList& AComandos) const {
    if (AComandos.isEmpty()) {
        return {};
    }
    QString Corpo;
    if (!FComandosInicial.isEmpty()) {
        Corpo += FComandosInicial + u' ';
    }
    for (const QString& Comando : AComandos) {
        Corpo += Comando;
        if (FIncluirPontoEVirgula) {
            Corpo += u';';
        }
        Corpo += QuebraLinha;
    }
    switch (FTipoConexao) {
        case TTipoCon::FireBird:
            return QStringLiteral("execute block as begin ") + Corpo + QStringLiteral("end;");
        case TTipoCon::PostgreSQL: {
            const QString Marca = MarcaCorpo(Corpo);
            return QStringLiteral("do ") + Marca + QStringLiteral(" begin ") + Corpo + QStringLiteral("end ") + Marca +
                   QStringLiteral(" ;");
        }
        case TTipoCon::Oracle:
        case TTipoCon::MSSQL:
        case TTipoCon::OpenOdbc:
            break;
    }
    return QStringLiteral("begin ") + Corpo + QStringLiteral("end;");
}

// Joins only neighbours with an equal Chave, so the commands keep their order. Two inserts into T
// with rows (1) and (2), an update and a third insert become one insert with "values(1),(2)", the
// update and the third insert unchanged.
QString TBlockSQL::SqlEnvio() const {
    // PostgreSQL coerces each row of a multi-row VALUES to the target columns on its own, as a
    // single-row insert does, so the rows land the same; a block runs all or nothing either way.
    if (FTipoConexao != TTipoCon::PostgreSQL || !FIncluirPontoEVirgula || FCommandList.size() < 2) {
        return Sql();
    }
    QStringList Comandos;
    std::optional<TInsertSimples> Atual;
    QStringList Linhas;
    // Ends the current run: one row goes out as its original text, several as the first insert's
    // head followed by all the rows. It runs before a different command is stored and once more
    // after the loop, or the last run would be lost.
    auto Fechar = [&] {
        if (Atual) {
            Comandos << (Linhas.size() == 1 ? Atual->Comando.toString()
                                            : Atual->Cabeca.toString() + Linhas.join(u','));
            Atual.reset();
            Linhas.clear();
        }
    };
    for (const QString& Comando : FCommandList) {
        std::optional<TInsertSimples> Insert = LerInsertSimples(Comando);
        if (Insert && Atual && Insert->Chave == Atual->Chave) {
            Linhas << Insert->Linha.toString();
            continue;
        }
        Fechar();
        if (Insert) {
            Linhas << Insert->Linha.toString();
            Atual = std::move(Insert);
        } else {
            Comandos << Comando;
        }
    }
    Fechar();
    // A single joined insert needs no block around it. With FComandosInicial set the block is
    // kept, since Montar is what adds that text.
    if (Comandos.size() == 1 && FComandosInicial.isEmpty()) {
        return Comandos.front();
    }
    return Montar(Comandos);
}

// --- TBlockCommand ------------------------------------------------------------------------------

namespace {
// The limits count characters of command text, not commands, and apply when the constructor
// receives 0.
Integer LimitePadrao(TTipoCon Tipo) {
    switch (Tipo) {
        case TTipoCon::PostgreSQL:
            return 300000000;
        case TTipoCon::Oracle:
            return 30000;
        case TTipoCon::FireBird:
        case TTipoCon::MSSQL:
        case TTipoCon::OpenOdbc:
            break;
    }
    return 20000;
}
}  // namespace

TBlockCommand::TBlockCommand(TTipoCon ATipoConexao, Integer ALimiteComandos)
    : FTipoConexao(ATipoConexao), FLimiteComandos(ALimiteComandos != 0 ? ALimiteComandos : LimitePadrao(ATipoConexao)) {
    // Not the virtual one: a self-executing block has nothing to run yet.
    TBlockCommand::NovoBloco();
}

TBlockCommand::~TBlockCommand() = default;

// FLastBlock points at the block object, which the list owns through a unique_ptr, so it stays
// valid when the vector grows.
void TBlockCommand::NovoBloco() {
    FListaBlock.push_back(std::make_unique<TBlockSQL>(FTipoConexao));
    FLastBlock = FListaBlock.back().get();
    FCommandCount = 0;
}

// FCommandCount sums trimmed lengths, without separators, and is tested with the new command
// already included. With a limit of 100, commands of 60 and 50 characters make 110, so the second
// goes into a new block. FLastBlock must be read after NovoBloco, which may have replaced the
// block.
void TBlockCommand::AddCommand(const QString& ACommand) {
    const QString Comando = ACommand.trimmed();
    FCommandCount += static_cast<Integer>(Comando.size());
    if (FCommandCount >= FLimiteComandos || FLastBlock->Commands().size() >= MaximoComandos) {
        NovoBloco();
    }
    FLastBlock->AddCommand(Comando);
}

// FLastBlock is null between the clearing and the new block, so the base NovoBloco is named
// outright. The virtual one could lead to TAutoExecBlockCommand::ExecuteBlock, which reads the
// last block and calls this method itself.
void TBlockCommand::LimparCommands() {
    FCommandCount = 0;
    FListaBlock.clear();
    FLastBlock = nullptr;
    TBlockCommand::NovoBloco();
}

// The list holds one block even before any command, so its size alone tells nothing until there
// are two.
bool TBlockCommand::HasData() const {
    return FListaBlock.size() > 1 || !FLastBlock->Commands().isEmpty();
}

// Uses Sql() for each block, so inserts appear one by one even where ExecutarTodos would send them
// joined. Without commands the list holds one empty text.
QStringList TBlockCommand::ToCommandList() const {
    QStringList Linhas;
    for (const auto& Bloco : FListaBlock) {
        Linhas << Bloco->Sql();
    }
    return Linhas;
}

QString TBlockCommand::TextoExecucao(const TBlockSQL& ABloco) const {
    return FJuntarInserts ? ABloco.SqlEnvio() : ABloco.Sql();
}

// Opens no transaction and keeps the blocks, so a second call sends them again. An exception ends
// the loop with the earlier blocks already sent.
void TBlockCommand::ExecutarTodos(TnSQLConnection* AConexao) {
    for (const auto& Bloco : FListaBlock) {
        const QString Linha = TextoExecucao(*Bloco);
        if (Linha.trimmed().isEmpty()) {
            continue;
        }
        // Called before the execution, so the text has been passed on even when the server refuses
        // it. The hash is padded with zeros to ten characters: 12345 becomes "0000012345".
        nUtil::LogarSumario(this, QStringLiteral("%1").arg(nUtil::HashTexto(Linha), 10, 10, QChar(u'0')),
                            QStringLiteral("ExecutarTodos"), Linha, QString(), 0);
        AConexao->ExecuteDirect(Linha);
    }
}

void TBlockCommand::ExecutarComTransacao() {
    TnDMConexao* DM = nDMConexao_U::nDMConexao;
    if (DM == nullptr) {
        throw Exception(QStringLiteral("TBlockCommand.ExecutarComTransacao: nenhum módulo de conexão."));
    }
    // The start stays outside the try, as a transaction that did not start has nothing to roll
    // back. Commit is inside, so a failing commit is rolled back too.
    DM->StartTransaction(1);
    try {
        ExecutarTodos(DM->nSQLConnection);
        DM->Commit(1);
    } catch (...) {
        DM->RollBack(1);
        throw;
    }
}

// Changes the process-wide kind only when it differs, keeping the former one in FBKTipoCon. There
// is room for one saved kind, so calls are paired, not nested: a second call before TipoConRestore
// clears the flag and the first kind is no longer put back.
void TBlockCommand::TipoConTrocar() {
    FRestoreTipoCon = false;
    const TTipoCon Atual = nTipos::TipoConAtual();
    if (Atual != FTipoConexao) {
        FBKTipoCon = Atual;
        nTipos::SetTipoConAtual(FTipoConexao);
        FRestoreTipoCon = true;
    }
}

void TBlockCommand::TipoConRestore() {
    if (FRestoreTipoCon) {
        nTipos::SetTipoConAtual(FBKTipoCon);
        FRestoreTipoCon = false;
    }
}

// --- TCommandInsert -----------------------------------------------------------------------------

namespace {
const QString NomeInvalido = QStringLiteral("Nome de tabela/coluna inválido: ");
}  // namespace

// Table and column names are joined into the SQL as text, so they are checked before an insert can
// be built. The explicit limits replace LimitePadrao; for PostgreSQL that means 30000 characters
// instead of 300000000.
TCommandInsert::TCommandInsert(const QString& ATabela, const QStringList& AFields, TTipoCon ATipoConexao)
    : TBlockCommand(ATipoConexao, ATipoConexao == TTipoCon::FireBird ? 20000 : 30000),
      FTabela(ATabela),
      FFields(AFields) {
    nUtilDB::ValidarNomeObjetoSQL(ATabela, ATipoConexao, NomeInvalido, 3);
    for (const QString& Campo : AFields) {
        nUtilDB::ValidarNomeObjetoSQL(Campo, ATipoConexao, NomeInvalido);
    }
}

// Call it before AddValues, since an insert's text is fixed when it is added. An empty
// AFieldSequence leaves the column out, but the sequence name is checked all the same. Both checks
// precede the assignments, so a refused name keeps the earlier setting.
void TCommandInsert::ConfigurarSequence(const QString& AFieldSequence, const QString& ANomeSequence) {
    nUtilSequence::ValidarNomeSequencia(ANomeSequence);
    if (!AFieldSequence.isEmpty()) {
        nUtilDB::ValidarNomeObjetoSQL(AFieldSequence, TipoConexao(), NomeInvalido);
    }
    FFieldSequence = AFieldSequence;
    FNomeSequence = ANomeSequence;
}

QString TCommandInsert::ListaCampos() const {
    QString Lista;
    if (!FFieldSequence.isEmpty()) {
        Lista = FFieldSequence + QStringLiteral(", ");
    }
    return Lista + FFields.join(u',');
}

// Goes first among the values because ListaCampos puts its column first: on Firebird, column ID
// and sequence S give "insert into T(ID, A,B) values(GEN_ID(S,1), 1,2)". TLeitorInsert does not
// accept these expressions as literals, so inserts with a sequence are not joined.
QString TCommandInsert::ExpressaoSequence() const {
    switch (TipoConexao()) {
        case TTipoCon::Oracle:
            return FNomeSequence + QStringLiteral(".NEXTVAL");
        case TTipoCon::MSSQL:
            return QStringLiteral("NEXT VALUE FOR ") + FNomeSequence;
        case TTipoCon::PostgreSQL:
            return QStringLiteral("NEXTVAL('") + FNomeSequence + QStringLiteral("')");
        case TTipoCon::FireBird:
        case TTipoCon::OpenOdbc:
            break;
    }
    return QStringLiteral("GEN_ID(") + FNomeSequence + QStringLiteral(",1)");
}

void TCommandInsert::AdicionarInsert(const QStringList& AValores) {
    QString Valores;
    if (!FFieldSequence.isEmpty()) {
        Valores = ExpressaoSequence() + QStringLiteral(", ");
    }
    Valores += AValores.join(u',');
    // One arg call with three texts replaces the markers in a single pass, so a "%1" standing
    // inside a value stays as it is.
    AddCommand(QStringLiteral("insert into %1(%2) values(%3)").arg(FTabela, ListaCampos(), Valores));
}

// Values are matched to FFields by position, counted from 0: three fields need a high bound of 2.
// Troca keeps the block's kind as the process-wide one while ValorParaSQL writes the literals.
void TCommandInsert::AddValues(const QVariant& AValues) {
    TTrocaTipoCon Troca(*this);
    if (!rtl::VarIsArray(AValues)) {
        throw Exception(QStringLiteral("Os valores precisam ser um array!"));
    }
    const Integer Alto = rtl::VarArrayHighBound(AValues, 1);
    if (FFields.size() != Alto + 1) {
        throw Exception(QStringLiteral("Numero de valores(%1 difere do numero de campos(%2)!")
                            .arg(Alto)
                            .arg(FFields.size() - 1));
    }
    QStringList Valores;
    for (Integer I = 0; I <= Alto; ++I) {
        Valores << nUtil::ValorParaSQL(rtl::VarArrayGet(AValues, {I}));
    }
    AdicionarInsert(Valores);
}

// Matched to FFields by position; parameter names play no part. A parameter whose AsString is
// empty is written as null, an empty string included.
void TCommandInsert::AddValues(const TParams& AValues) {
    if (AValues.Count() != FFields.size()) {
        throw Exception(QStringLiteral("Numero de valores difere do numero de parametros!"));
    }
    TTrocaTipoCon Troca(*this);
    QStringList Valores;
    for (int I = 0; I < AValues.Count(); ++I) {
        const TParam* Parametro = AValues.Items(I);
        Valores << (Parametro->AsString().isEmpty() ? QStringLiteral(" null") : nUtil::ValorParaSQL(Parametro->Value()));
    }
    AdicionarInsert(Valores);
}

// Gives the first block only; inserts that went past the limit into later blocks are not in this
// text.
QString TCommandInsert::ToString() const {
    return BlockList().front()->Sql();
}

// --- TAutoExecBlockCommand ----------------------------------------------------------------------

TAutoExecBlockCommand::TAutoExecBlockCommand(TnSQLConnection* AConexao, TTipoCon ATipoConexao, Integer ALimiteComandos)
    : TBlockCommand(ATipoConexao, ALimiteComandos), FConexao(AConexao) {}

// Reached from AddCommand when the block is full: it runs the block and starts a fresh one instead
// of lengthening the list. The command that did not fit is added afterwards, so the last block
// needs its own ExecuteBlock call.
void TAutoExecBlockCommand::NovoBloco() {
    ExecuteBlock();
}

// The commands are cleared only after a successful execution; when ExecuteDirect throws they stay
// in the block, and another call sends them again. An empty block needs no connection.
void TAutoExecBlockCommand::ExecuteBlock() {
    const QString Texto = TextoExecucao(*LastBlock()).trimmed();
    if (!Texto.isEmpty()) {
        // Comes before the connection check, so the text is logged even when there is nothing to
        // run it on.
        if (OnLog) {
            OnLog(Texto);
        }
        if (FConexao == nullptr) {
            throw Exception(QStringLiteral("TAutoExecBlockCommand.ExecuteBlock: nenhuma conexão."));
        }
        FConexao->ExecuteDirect(Texto);
    }
    LimparCommands();
}

// --- TConvBlockCommand --------------------------------------------------------------------------

QString TConvBlockCommand::MontarWhen(TTipoCon ATipo, TnDBErrosSet AIgnoraErro) {
    // Both duplicate kinds share one handler. Errors outside the two groups add no part, and
    // without parts the result is empty, which AddCommand takes as no wrapping.
    const bool Duplicado = AIgnoraErro.Contains(neKeyViolation) || AIgnoraErro.Contains(neIndexUnico);
    const bool ChaveEstrangeira = AIgnoraErro.Contains(neFKViolation);
    QStringList Partes;
    switch (ATipo) {
        case TTipoCon::FireBird:
            if (Duplicado) {
                Partes << QStringLiteral("GDSCODE unique_key_violation, GDSCODE no_dup");
            }
            if (ChaveEstrangeira) {
                Partes << QStringLiteral("GDSCODE foreign_key");
            }
            return Partes.isEmpty() ? QString()
                                    : QStringLiteral(" when ") + Partes.join(QStringLiteral(", ")) +
                                          QStringLiteral(" do begin end ");
        case TTipoCon::Oracle:
            if (Duplicado) {
                Partes << QStringLiteral("if SQLCODE = -1 then null;");
            }
            if (ChaveEstrangeira) {
                // The foreign key test opens the chain with "if" when alone and continues it with
                // "ELSIF" after the duplicate test. The closing "else raise" passes on the
                // remaining errors.
                Partes << (Partes.isEmpty() ? QStringLiteral("if ") : QStringLiteral("ELSIF ")) +
                              QStringLiteral("SQLCODE = -2291 then null;");
            }
            return Partes.isEmpty() ? QString()
                                    : QStringLiteral("EXCEPTION when OTHERS then ") + Partes.join(QuebraLinha) +
                                          QStringLiteral("else raise; end if;");
        case TTipoCon::MSSQL:
            if (Duplicado) {
                Partes << QStringLiteral("(@ERRO <> 2627) and (@ERRO <> 2601)");
            }
            if (ChaveEstrangeira) {
                Partes << QStringLiteral("(@ERRO <> 547)");
            }
            // The conditions are negated and joined with "and", so RAISERROR runs only for an
            // error that matches none of the numbers. With both groups chosen, 547 makes the last
            // comparison false and is ignored.
            return Partes.isEmpty()
                       ? QString()
                       : QStringLiteral(" BEGIN CATCH SELECT @ERRO = ERROR_NUMBER(), @ERRORMESSAGE = ERROR_MESSAGE(), "
                                        "@ERRORSEVERITY = ERROR_SEVERITY(), @ERRORSTATE = ERROR_STATE(); IF ") +
                             Partes.join(QStringLiteral(" and ")) +
                             QStringLiteral(" RAISERROR (@ErrorMessage, @ErrorSeverity, @ErrorState); END CATCH ");
        // No handler text here; on PostgreSQL, AddCommand asks for an ON CONFLICT clause instead.
        case TTipoCon::PostgreSQL:
        case TTipoCon::OpenOdbc:
            break;
    }
    return {};
}

// FTipoDialeto follows the connection when there is one, while the blocks are built for
// ATipoConexao. FWhen is made from FTipoDialeto, which therefore has to be declared before it in
// the class.
TConvBlockCommand::TConvBlockCommand(TnSQLConnection* AConexao, TTipoCon ATipoConexao, Integer ALimiteComandos,
                                     TnDBErrosSet AIgnoraErro)
    : TAutoExecBlockCommand(AConexao, ATipoConexao, ALimiteComandos),
      FTipoDialeto(AConexao != nullptr ? AConexao->TipoCon() : ATipoConexao),
      FIgnoraErro(AIgnoraErro),
      FWhen(MontarWhen(FTipoDialeto, AIgnoraErro)) {
    // A joined insert fails as a whole, so an ignored error would drop its good rows too.
    FJuntarInserts = false;
}

void TConvBlockCommand::AddCommand(const QString& ACommand) {
    if (FTipoDialeto == TTipoCon::PostgreSQL && !FIgnoraErro.Empty() &&
        !ACommand.contains(QLatin1String(" ON CONFLICT ON CONSTRAINT "))) {
        throw Exception(QStringLiteral("Não é possível ignorar erros na conexão PostgreSQL!"));
    }
    const bool Firebird = FTipoDialeto == TTipoCon::FireBird;
    // Set before the base call because that call may run the current block. On Firebird a wrapped
    // command closes with "end" and takes no ";" after it.
    if (Firebird) {
        LastBlock()->FIncluirPontoEVirgula = FWhen.isEmpty();
    }
    QString Comando = ACommand;
    if (!FWhen.isEmpty()) {
        // On Firebird with foreign key errors ignored, X becomes "begin X; when GDSCODE
        // foreign_key do begin end end". The handler belongs to this command alone, so the
        // commands after it still run.
        Comando = FTipoDialeto == TTipoCon::MSSQL
                      ? QStringLiteral(" BEGIN TRY ") + ACommand + QStringLiteral(" END TRY ") + FWhen
                      : QStringLiteral(" begin ") + ACommand + u';' + FWhen + QStringLiteral(" end ");
    }
    TAutoExecBlockCommand::AddCommand(Comando);
    // The base call may have put a new block in place, which needs the same setting.
    if (Firebird) {
        LastBlock()->FIncluirPontoEVirgula = FWhen.isEmpty();
    }
}

// AConstraint is required on every kind, though only PostgreSQL puts it in the SQL; elsewhere the
// handler in FWhen does the ignoring.
void TConvBlockCommand::AddCommandInsert(const QString& ACommand, const QString& AConstraint) {
    if (ACommand.trimmed().isEmpty() || AConstraint.trimmed().isEmpty() || FIgnoraErro.Empty()) {
        throw Exception(QStringLiteral(
            "Parâmetros \"_ACommand\", \"_AIgnoraErro\" e \"_AConstraint\" não podem ser vazios!"));
    }
    if (!ACommand.toLower().contains(QLatin1String("insert into"))) {
        throw Exception(QStringLiteral(
            "O método \"AddCommandInsert(_ACommand, _AConstraint: string)\", so pode ser usado para Insert!"));
    }
    QString Comando = ACommand;
    if (FTipoDialeto == TTipoCon::PostgreSQL) {
        // Holds the exact text, blanks included, that AddCommand looks for. Only a conflict on
        // this constraint is skipped; other errors still fail.
        Comando += QStringLiteral(" ON CONFLICT ON CONSTRAINT ") + AConstraint + QStringLiteral(" DO NOTHING");
    }
    AddCommand(Comando);
}

void TConvBlockCommand::ExecuteBlock() {
    // Declares the variables that MontarWhen's CATCH text fills, again for each block because each
    // is sent on its own. They must be in place before the base call builds the text.
    if (nDMConexao_U::TipoCon() == TTipoCon::MSSQL || FTipoDialeto == TTipoCon::MSSQL) {
        LastBlock()->FComandosInicial = QStringLiteral(
            "DECLARE @ERRO INT; DECLARE @ERRORMESSAGE NVARCHAR(4000); DECLARE @ERRORSEVERITY INT; DECLARE "
            "@ERRORSTATE INT; ");
    }
    TAutoExecBlockCommand::ExecuteBlock();
}
