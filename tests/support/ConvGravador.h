/*
 * Runs no SQL: an operation is turned into text and handed to Gravar, which does the shared work.
 * Gravar appends the text to Chamadas, then throws if a prefix in Falhas matches, and last, in
 * generate mode, adds a script line for a call that supplied one. Falhas and Existentes steer the
 * behaviour and are set from outside, while Chamadas and Fonte hold the results to compare. The
 * short static helpers fix how types, numbers, flags and lists are spelled, so a change to one
 * alters the texts that tests expect.
 */
#pragma once
// A conversion module that records each operation called, with its arguments, as one text
// ("CriarIndice(IX, T, DESC, [NOME])"), raises where a test says so, and in generate mode writes
// the script line of each drop and change to Fonte.
//
//   TConvGravador Conv;
//   Conv.Falhas = {{"CriarIndice(IX,", "sem espaço"}};
//   nUtilDB::GerarScriptCriacao(Linha, &Conv, TTipoCon::FireBird, nullptr);
//   EXPECT_EQ(Conv.Chamadas, (QStringList{...}));
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

#include "data/structure/nConvBase.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"

class TConvGravador : public InDMConvBase {
public:
    // Nothing here clears this list, so a test that reuses the object has to do it. Calls that
    // raise are included.
    QStringList Chamadas;
    // A call whose text starts with the first of a pair raises Exception with the second.
    std::vector<std::pair<QString, QString>> Falhas;
    // Already there: CTIniciar and CPIniciar answer False, ProcedureExiste True.
    QStringList Existentes;

    // The call is recorded before the answer is looked up, so a Falhas entry can raise here too.
    // Existentes is matched case-sensitively and creating does not add to it: a second CTIniciar
    // for the same table gives the same answer.
    bool CTIniciar(const QString& ATabela) override {
        Gravar("CTIniciar", {ATabela});
        return !Existentes.contains(ATabela);
    }
    void CTCampo(const QString& ACampo, TFieldType ATipo, Integer ATamanho, Integer AEscala, bool ANotNull,
                 const QString& ADicionario) override {
        Gravar("CTCampo", {ACampo, Tipo(ATipo), N(ATamanho), N(AEscala), B(ANotNull), ADicionario});
    }
    void CTFinalizar(const QString& AChave) override { Gravar("CTFinalizar", {AChave}); }
    // The position and sizes are written as received, with no shift or conversion, so the text
    // shows exactly what the caller passed.
    void CriarCampo(const QString& ATabela, const QString& ACampo, TFieldType ATipo, Integer ATamanho,
                    Integer AEscala, Integer APosicao, bool ANotNull, bool ADeletarSeExistir,
                    const QString& AUpdateNotNull, const QString& ADicionario) override {
        Gravar("CriarCampo", {ATabela, ACampo, Tipo(ATipo), N(ATamanho), N(AEscala), N(APosicao), B(ANotNull),
                              B(ADeletarSeExistir), AUpdateNotNull, ADicionario});
    }
    void CriarPRIMARYKEY(const QString& ATabela, const QString& ACampos) override {
        Gravar("CriarPRIMARYKEY", {ATabela, ACampos});
    }
    // Create calls give Gravar no script arguments, so they leave nothing in Fonte even in
    // generate mode. The fields NOME and DATA appear as [NOME; DATA].
    void CriarIndice(const QString& ANome, const QString& ATabela, const QString& AOrdem,
                     const QStringList& ACampos) override {
        Gravar("CriarIndice", {ANome, ATabela, AOrdem, L(ACampos)});
    }
    void CriarIndiceUnico(const QString& ANome, const QString& ATabela, const QString& AOrdem,
                          const QStringList& ACampos, bool AIgnorarAviso) override {
        Gravar("CriarIndiceUnico", {ANome, ATabela, AOrdem, L(ACampos), B(AIgnorarAviso)});
    }
    void CriarCONSTRAINTSUnico(const QString& ANome, const QString& ATabela, const QStringList& ACampos) override {
        Gravar("CriarCONSTRAINTSUnico", {ANome, ATabela, L(ACampos)});
    }
    // The table comes before the name, the reverse of the index methods. This matters for a prefix
    // in Falhas: "CriarCONSTRAINTS(T, FK," picks the key FK of table T.
    void CriarCONSTRAINTS(const QString& ATabela, const QString& ANome, const QString& ACampos,
                          const QString& ATabelaRef, const QString& ACamposRef, TnCONSTRAINTAction AOnDelete,
                          TnCONSTRAINTAction AOnUpdate, bool ADeletarOrfaos, TnRecriarContraint ARecriar,
                          bool AIgnorarAviso) override {
        Gravar("CriarCONSTRAINTS", {ATabela, ANome, ACampos, ATabelaRef, ACamposRef, EnumInfoOf(AOnDelete).NameOf(AOnDelete),
                                    EnumInfoOf(AOnUpdate).NameOf(AOnUpdate), B(ADeletarOrfaos),
                                    EnumInfoOf(ARecriar).NameOf(ARecriar), B(AIgnorarAviso)});
    }
    void CriarVisao(const QString& ANome, const QString& AQuery, bool ARecriar, const QString& ACampos) override {
        Gravar("CriarVisao", {ANome, AQuery, B(ARecriar), ACampos});
    }
    void CriarGENERATOR(const QString& ANome, Int64 AValorInicial) override {
        Gravar("CriarGENERATOR", {ANome, QString::number(AValorInicial)});
    }
    void CriarTRIGGER(const QString& ANome, const QString& ATabela, TTipoEventoTrigger AEvento,
                      TVincularComandos AComandos, const QString& AFonte, bool AEhFirebird) override {
        QStringList Comandos;
        // Walks the enum with both ends included, so the names come out in enum order however the
        // set was filled. A command declared outside this range would be missing from the text. An
        // empty set gives [].
        for (int I = tcINSERT; I <= tcDesconhecido; ++I) {
            if (AComandos.Contains(TVincularComando(I))) {
                Comandos << EnumInfoOf(TVincularComando(I)).NameOf(I);
            }
        }
        Gravar("CriarTRIGGER", {ANome, ATabela, EnumInfoOf(AEvento).NameOf(AEvento), L(Comandos), AFonte, B(AEhFirebird)});
    }
    // Tables and procedures share Existentes, so one entry affects this answer as well as those of
    // CPIniciar and CTIniciar.
    bool ProcedureExiste(const QString& ANome) override {
        Gravar("ProcedureExiste", {ANome});
        return Existentes.contains(ANome);
    }
    bool CPIniciar(const QString& ANome) override {
        Gravar("CPIniciar", {ANome});
        return !Existentes.contains(ANome);
    }
    void CPParamIn(const QString& ANome, TFieldType ATipo, Integer ATamanho, Integer AEscala) override {
        Gravar("CPParamIn", {ANome, Tipo(ATipo), N(ATamanho), N(AEscala)});
    }
    void CPParamOut(const QString& ANome, TFieldType ATipo, Integer ATamanho, Integer AEscala) override {
        Gravar("CPParamOut", {ANome, Tipo(ATipo), N(ATamanho), N(AEscala)});
    }
    void CPFinalizar(const QString& AFonte) override { Gravar("CPFinalizar", {AFonte}); }
    void ExecutarSQL(const QString& ASQL, bool AIgnorarErros) override { Gravar("ExecutarSQL", {ASQL, B(AIgnorarErros)}); }
    // The numbers are only recorded; nothing checks that a start is paired with a commit or
    // rollback.
    void StartTransaction(Integer AId) override { Gravar("StartTransaction", {N(AId)}); }
    void Commit(Integer AId) override { Gravar("Commit", {N(AId)}); }
    void RollBack(Integer AId) override { Gravar("RollBack", {N(AId)}); }
    void Reconectar(Integer ASleep, bool AEhCritico) override { Gravar("Reconectar", {N(ASleep), B(AEhCritico)}); }

    // Drops and changes pass a second list, the arguments of the script line. For T and C,
    // Chamadas gets "DeletarCampo(T, C)" and, in generate mode, Fonte gets "
    // _ADM.DeletarCampo('T', 'C');".
    void DeletarCampo(const QString& ATabela, const QString& ACampo) override {
        Gravar("DeletarCampo", {ATabela, ACampo}, QStringList{Q(ATabela), Q(ACampo)});
    }
    void DeletarCONSTRAINTS(const QString& ATabela, const QString& ANome) override {
        Gravar("DeletarCONSTRAINTS", {ATabela, ANome}, QStringList{Q(ATabela), Q(ANome)});
    }
    void DeletarGENERATOR(const QString& ANome) override { Gravar("DeletarGENERATOR", {ANome}, QStringList{Q(ANome)}); }
    // The table is recorded but left out of the script line, which names the index alone.
    // DeletarTRIGGER treats its table the same way.
    void DeletarIndice(const QString& ANome, const QString& ATabela) override {
        Gravar("DeletarIndice", {ANome, ATabela}, QStringList{Q(ANome)});
    }
    // With an empty ANome the script line holds the table alone, while Chamadas still shows the
    // empty second argument, as in "DeletarPRIMARYKEY(T, )".
    void DeletarPRIMARYKEY(const QString& ATabela, const QString& ANome) override {
        Gravar("DeletarPRIMARYKEY", {ATabela, ANome}, ANome.isEmpty() ? QStringList{Q(ATabela)} : QStringList{Q(ATabela), ANome});
    }
    void DeletarProcedure(const QString& ANome) override { Gravar("DeletarProcedure", {ANome}, QStringList{Q(ANome)}); }
    void DeletarTabela(const QString& ATabela) override { Gravar("DeletarTabela", {ATabela}, QStringList{Q(ATabela)}); }
    void DeletarTRIGGER(const QString& ANome, const QString& ATabela) override {
        Gravar("DeletarTRIGGER", {ANome, ATabela}, QStringList{Q(ANome)});
    }
    void DeletarVisao(const QString& AView) override { Gravar("DeletarVisao", {AView}, QStringList{Q(AView)}); }
    // All eight arguments are recorded, but the script line takes only the first four. A null
    // value is recorded as empty text.
    void MudarNotNullCampo(const QString& ATabela, const QString& ACampo, bool ATirar, const QVariant& AValorUpdateNull,
                           const QString& DicionarioNaoUsar, TFieldType ATipo, Integer AEscala,
                           Integer APrescisao) override {
        const QString Valor = AValorUpdateNull.toString();
        Gravar("MudarNotNullCampo", {ATabela, ACampo, B(ATirar), Valor, DicionarioNaoUsar, Tipo(ATipo), N(AEscala), N(APrescisao)},
               QStringList{Q(ATabela), Q(ACampo), B(ATirar), Valor});
    }
    void MudarPosicaoCampo(const QString& ATabela, const QString& ACampo, Integer APosicao) override {
        Gravar("MudarPosicaoCampo", {ATabela, ACampo, N(APosicao)}, QStringList{Q(ATabela), Q(ACampo), N(APosicao)});
    }
    void MudarTipoCampo(const QString& ATabela, const QString& ACampo, TFieldType ATipo, Integer AEscala,
                        Integer APrescisao, bool AComTemp, const QString& AUpdateTemp) override {
        // Both lists carry the same seven arguments and differ only in the quoting of table and
        // column, so an added argument has to go into both.
        const QStringList A{ATabela, ACampo, Tipo(ATipo), N(AEscala), N(APrescisao), B(AComTemp), AUpdateTemp};
        Gravar("MudarTipoCampo", A, QStringList{Q(ATabela), Q(ACampo), Tipo(ATipo), N(AEscala), N(APrescisao), B(AComTemp), AUpdateTemp});
    }

    static QString Tipo(TFieldType T) { return EnumInfoOf(T).NameOf(T); }
    static QString N(Int64 V) { return QString::number(V); }
    static QString B(bool V) { return V ? QStringLiteral("True") : QStringLiteral("False"); }
    // Items are parted by "; " because Gravar parts arguments by ", ", which keeps a list
    // recognisable as one argument.
    static QString L(const QStringList& V) { return u'[' + V.join(QStringLiteral("; ")) + u']'; }
    // Meant for script lines; the texts in Chamadas hold names without quotes.
    static QString Q(const QString& V) { return rtl::QuotedStr(V); }

private:
    // Records the call; in generate mode a drop or change writes its line instead of running.
    void Gravar(const char* Operacao, const QStringList& Argumentos, std::optional<QStringList> Linha = std::nullopt) {
        const QString Texto = QString::fromLatin1(Operacao) + u'(' + Argumentos.join(QStringLiteral(", ")) + u')';
        // Recorded before the check below, so a test can also see the call that failed.
        Chamadas << Texto;
        // The first matching pair raises, and it is not used up, so it raises again on the next
        // match. The match is a plain case-sensitive prefix: "CriarIndice" also catches
        // CriarIndiceUnico, and "CriarIndice(IX" also catches IX2, which the closing comma in
        // "CriarIndice(IX," prevents. An empty prefix matches every call.
        for (const auto& [Prefixo, Mensagem] : Falhas) {
            if (Texto.startsWith(Prefixo)) {
                throw Exception(Mensagem);
            }
        }
        // Reached only when nothing raised, so a call that fails leaves no script line.
        if (ModoGerarFonte && Linha) {
            Fonte << QStringLiteral("  _ADM.") + QString::fromLatin1(Operacao) + u'(' + Linha->join(QStringLiteral(", ")) +
                         QStringLiteral(");");
        }
    }
};
