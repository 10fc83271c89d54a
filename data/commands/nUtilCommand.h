#pragma once
// Command blocks: many SQL commands packed into anonymous blocks of the database's procedural
// language (Firebird "execute block", PostgreSQL "do $$", Oracle and SQL Server begin ... end),
// each block sent as one statement.
//
//   TCommandInsert Ins(QStringLiteral("CLIENTE"), {QStringLiteral("CODIGO"), QStringLiteral("NOME")}, TTipoCon::FireBird);
//   Ins.AddValues(QVariantList{1, QStringLiteral("Ana")});     // "insert into CLIENTE(CODIGO,NOME) values(1,'Ana')"
//   Ins.ExecutarComTransacao();                                // every block, one module transaction
//
//   TConvBlockCommand Conv(Conexao, TTipoCon::FireBird, 0, TnDBErrosSet{neKeyViolation});
//   Conv.AddCommand(QStringLiteral("insert into T values (1)"));  // duplicates skipped inside the block
//   Conv.ExecuteBlock();                                          // the last, partly filled block
//
// Threads: an object belongs to one thread. TipoConTrocar switches the process-wide kind
// (nTipos::TipoConAtual) until TipoConRestore; other threads building SQL meanwhile see it.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

#include "core/nTipos.h"
#include "platform/classes/Object.h"

class TnSQLConnection;
class TParams;

// Held through std::shared_ptr.
class IBlockCommand {
public:
    virtual ~IBlockCommand() = default;
    virtual void AddCommand(const QString& ACommand) = 0;
    virtual void ExecutarTodos(TnSQLConnection* AConexao) = 0;
    virtual void ExecutarComTransacao() = 0;
    virtual void LimparCommands() = 0;
};

// One block of commands of one database kind.
class TBlockSQL {
public:
    explicit TBlockSQL(TTipoCon ATipoConexao) : FTipoConexao(ATipoConexao) {}
    void AddCommand(const QString& ACommand) { FCommandList << ACommand; }
    // Empty without commands; otherwise the opening, FComandosInicial + " " when set, each command
    // (+ ";" with FIncluirPontoEVirgula) + CR LF, and the closing. A PostgreSQL body holding "$$"
    // is quoted with a tag "$tnx<n>$" that it does not hold.
    QString Sql() const;
    // The text sent to the server. On PostgreSQL, runs of plain inserts ("insert into T(cols)
    // values(literals)") into the same table with the same columns become one multi-row insert,
    // and a block left with a single statement is sent as that statement; every other block and
    // kind is sent as Sql().
    QString SqlEnvio() const;
    const QStringList& Commands() const { return FCommandList; }
    bool FIncluirPontoEVirgula = true;
    QString FComandosInicial;

private:
    QString Montar(const QStringList& AComandos) const;
    TTipoCon FTipoConexao;
    QStringList FCommandList;
};

class TBlockCommand : public TObject, public IBlockCommand {
public:
    // ALimiteComandos: characters per block; 0 gives 300,000,000 on PostgreSQL, 30,000 on Oracle
    // and 20,000 on the other kinds.
    explicit TBlockCommand(TTipoCon ATipoConexao, Integer ALimiteComandos = 0);
    ~TBlockCommand() override;
    TBlockCommand(const TBlockCommand&) = delete;
    TBlockCommand& operator=(const TBlockCommand&) = delete;
    const char* ClassName() const override { return "TBlockCommand"; }

    // A block holds at most this many commands.
    static constexpr int MaximoComandos = 100;

    // Trimmed, counted, then stored; a count reaching the limit or a full block starts a new
    // block first (NovoBloco), so the command that triggered it is not counted there.
    void AddCommand(const QString& ACommand) override;
    // Starts a new current block (count 0).
    virtual void NovoBloco();
    // Count 0, every block freed, one new empty block.
    void LimparCommands() override;
    // More than one block, or commands in the current one.
    bool HasData() const;
    // One line per block, its Sql text.
    QStringList ToCommandList() const;
    const std::vector<std::unique_ptr<TBlockSQL>>& BlockList() const { return FListaBlock; }
    // Each non-blank block's sent text (TBlockSQL::SqlEnvio) to the summary log ("ExecutarTodos")
    // and run with AConexao's ExecuteDirect; the first failure stops and passes.
    void ExecutarTodos(TnSQLConnection* AConexao) override;
    // ExecutarTodos on the connection module's connection inside its transaction (id 1,
    // read-write); a failure rolls back and passes.
    void ExecutarComTransacao() override;
    // The process-wide kind switched to the block's kind, and back.
    void TipoConTrocar();
    void TipoConRestore();

    Integer CommandCOUNT() const { return FCommandCount; }
    TTipoCon TipoConexao() const { return FTipoConexao; }
    Integer LimiteComandos() const { return FLimiteComandos; }

protected:
    TBlockSQL* LastBlock() const { return FLastBlock; }
    // The text that runs ABloco: its SqlEnvio, or its Sql where commands must stay separate.
    QString TextoExecucao(const TBlockSQL& ABloco) const;
    // Off where each command must run on its own (error-ignoring blocks).
    bool FJuntarInserts = true;

private:
    TTipoCon FBKTipoCon = TTipoCon::FireBird;
    bool FRestoreTipoCon = false;
    Integer FCommandCount = 0;
    TTipoCon FTipoConexao;
    Integer FLimiteComandos;
    std::vector<std::unique_ptr<TBlockSQL>> FListaBlock;
    TBlockSQL* FLastBlock = nullptr;
};

// Insert commands for one table, the values written as literals of the block's kind.
class TCommandInsert : public TBlockCommand {
public:
    // Limit 20,000 characters on Firebird, 30,000 on the other kinds. The table (owner or schema
    // first allowed) and every column must be names of the kind (nUtilDB::NomeObjetoSQL), else
    // "Nome de tabela/coluna inválido: " + the name, before anything is built.
    TCommandInsert(const QString& ATabela, const QStringList& AFields, TTipoCon ATipoConexao);
    const char* ClassName() const override { return "TCommandInsert"; }
    // One insert from a Variant array with one element per column.
    void AddValues(const QVariant& AValues);
    // One insert from a parameter list with one parameter per column; an empty text is null.
    void AddValues(const TParams& AValues);
    // AFieldSequence filled by ANomeSequence's next value in the following inserts; an
    // invalid sequence name raises "Nome de sequência inválido: " + the name, an invalid column
    // "Nome de tabela/coluna inválido: " + the name.
    void ConfigurarSequence(const QString& AFieldSequence, const QString& ANomeSequence);
    void LimparValues() { LimparCommands(); }
    // The text of the first block.
    QString ToString() const;

private:
    QString ListaCampos() const;
    QString ExpressaoSequence() const;
    void AdicionarInsert(const QStringList& AValores);
    QString FTabela;
    QStringList FFields;
    QString FNomeSequence;
    QString FFieldSequence;
};

// Blocks run as soon as they are full; the last one by ExecuteBlock.
class TAutoExecBlockCommand : public TBlockCommand {
public:
    using TOnLogBlockExecute = std::function<void(const QString& AMsg)>;
    TAutoExecBlockCommand(TnSQLConnection* AConexao, TTipoCon ATipoConexao, Integer ALimiteComandos = 0);
    const char* ClassName() const override { return "TAutoExecBlockCommand"; }
    void NovoBloco() override;
    // The current block's trimmed sent text (TBlockSQL::SqlEnvio), when not empty, to OnLog and run
    // on the connection; then LimparCommands. A failure passes before the clearing, so the commands stay.
    virtual void ExecuteBlock();
    TOnLogBlockExecute OnLog;

protected:
    TnSQLConnection* Conexao() const { return FConexao; }

private:
    TnSQLConnection* FConexao;
};

// Self-executing blocks whose commands skip the chosen kinds of errors: duplicate keys
// (neKeyViolation, neIndexUnico) and missing foreign keys (neFKViolation). Blocks run as built
// (TBlockSQL::Sql): each command keeps its own clause.
class TConvBlockCommand : public TAutoExecBlockCommand {
public:
    // The dialect is AConexao's kind, ATipoConexao without a connection.
    TConvBlockCommand(TnSQLConnection* AConexao, TTipoCon ATipoConexao, Integer ALimiteComandos,
                      TnDBErrosSet AIgnoraErro);
    const char* ClassName() const override { return "TConvBlockCommand"; }
    // The command wrapped in the error-ignoring clause. On PostgreSQL with errors to ignore, a
    // command without " ON CONFLICT ON CONSTRAINT " raises "Não é possível ignorar erros na
    // conexão PostgreSQL!".
    void AddCommand(const QString& ACommand) override;
    // An insert tied to AConstraint; PostgreSQL gets " ON CONFLICT ON CONSTRAINT " + AConstraint
    // + " DO NOTHING".
    void AddCommandInsert(const QString& ACommand, const QString& AConstraint);
    // On SQL Server the block declares the error variables first.
    void ExecuteBlock() override;
    // The error-ignoring clause of the kind (empty when nothing applies).
    static QString MontarWhen(TTipoCon ATipo, TnDBErrosSet AIgnoraErro);
    const QString& When() const { return FWhen; }

private:
    TTipoCon FTipoDialeto;
    TnDBErrosSet FIgnoraErro;
    QString FWhen;
};
