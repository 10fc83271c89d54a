#pragma once
// The schema operations of the conversion module, as the structure creation and repair call
// them. The conversion module implements them for every database kind; in its source-generating
// mode (ModoGerarFonte) each operation appends its "_ADM." script line to Fonte instead of
// running. The structure routines take the module as a component and cast it.
//
//   auto* Conv = dynamic_cast<InDMConvBase*>(Componente);
//   if (Conv->CTIniciar("CLIENTE")) { Conv->CTCampo("CODIGO", ftInteger, 0, 0, true, ""); ... }
#include <QString>
#include <QStringList>
#include <QVariant>

#include "core/nTipos.h"
#include "platform/classes/Component.h"
#include "platform/classes/TypeInfo.h"
#include "platform/db/DB.h"
#include "platform/rtl/Types.h"

// The rule of a foreign key on delete or update; ncaNaoPassar leaves the database's default.
TARNEX_ENUM(TnCONSTRAINTAction, ncaNaoPassar, ncaNOACTION, ncaCASCADE, ncaSET_DEFAULT, ncaSET_NULL)
// Whether an existing foreign key of the same name is dropped and created again.
TARNEX_ENUM(TnRecriarContraint, trcSim, trcNao)

class InDMConvBase : public TComponent {
public:
    using TComponent::TComponent;

    // Operations write their script lines to Fonte instead of running.
    bool ModoGerarFonte = false;
    QStringList Fonte;
    // The progress frame of the conversion; may be nil.
    InFraProgresso* Progresso = nullptr;

    // --- Tables: CTIniciar, CTCampo per column, CTFinalizar ----------------------------------
    // False when the table exists (always True in generate mode).
    virtual bool CTIniciar(const QString& ATabela) = 0;
    virtual void CTCampo(const QString& ACampo, TFieldType ATipo, Integer ATamanho, Integer AEscala, bool ANotNull,
                         const QString& ADicionario) = 0;
    // The primary-key columns ", "-separated, "~" for none; runs the CREATE TABLE.
    virtual void CTFinalizar(const QString& AChave) = 0;

    // --- Creations ---------------------------------------------------------------------------
    // Runs AUpdateNotNull before making the column NOT NULL.
    virtual void CriarCampo(const QString& ATabela, const QString& ACampo, TFieldType ATipo, Integer ATamanho,
                            Integer AEscala, Integer APosicao, bool ANotNull, bool ADeletarSeExistir,
                            const QString& AUpdateNotNull, const QString& ADicionario) = 0;
    // ACampos ", "-separated.
    virtual void CriarPRIMARYKEY(const QString& ATabela, const QString& ACampos) = 0;
    // AOrdem "ASC" or "DESC"; each item a column or an expression.
    virtual void CriarIndice(const QString& ANome, const QString& ATabela, const QString& AOrdem,
                             const QStringList& ACampos) = 0;
    virtual void CriarIndiceUnico(const QString& ANome, const QString& ATabela, const QString& AOrdem,
                                  const QStringList& ACampos, bool AIgnorarAviso) = 0;
    virtual void CriarCONSTRAINTSUnico(const QString& ANome, const QString& ATabela, const QStringList& ACampos) = 0;
    // ACampos and ACamposRef ", "-separated.
    virtual void CriarCONSTRAINTS(const QString& ATabela, const QString& ANome, const QString& ACampos,
                                  const QString& ATabelaRef, const QString& ACamposRef, TnCONSTRAINTAction AOnDelete,
                                  TnCONSTRAINTAction AOnUpdate, bool ADeletarOrfaos, TnRecriarContraint ARecriar,
                                  bool AIgnorarAviso) = 0;
    virtual void CriarVisao(const QString& ANome, const QString& AQuery, bool ARecriar, const QString& ACampos) = 0;
    virtual void CriarGENERATOR(const QString& ANome, Int64 AValorInicial) = 0;
    virtual void CriarTRIGGER(const QString& ANome, const QString& ATabela, TTipoEventoTrigger AEvento,
                              TVincularComandos AComandos, const QString& AFonte, bool AEhFirebird) = 0;

    // --- Procedures: CPIniciar, CPParamIn/CPParamOut, CPFinalizar -----------------------------
    virtual bool ProcedureExiste(const QString& ANome) = 0;
    // False when the procedure exists.
    virtual bool CPIniciar(const QString& ANome) = 0;
    virtual void CPParamIn(const QString& ANome, TFieldType ATipo, Integer ATamanho, Integer AEscala) = 0;
    virtual void CPParamOut(const QString& ANome, TFieldType ATipo, Integer ATamanho, Integer AEscala) = 0;
    virtual void CPFinalizar(const QString& AFonte) = 0;

    // --- Commands and transactions ------------------------------------------------------------
    virtual void ExecutarSQL(const QString& ASQL, bool AIgnorarErros) = 0;
    virtual void StartTransaction(Integer AId) = 0;
    virtual void Commit(Integer AId) = 0;
    virtual void RollBack(Integer AId) = 0;
    // Closes and opens the program's connection again after ASleep milliseconds.
    virtual void Reconectar(Integer ASleep, bool AEhCritico) = 0;

    // --- Drops and changes (each only when the object exists) ---------------------------------
    virtual void DeletarCampo(const QString& ATabela, const QString& ACampo) = 0;
    virtual void DeletarCONSTRAINTS(const QString& ATabela, const QString& ANome) = 0;
    virtual void DeletarGENERATOR(const QString& ANome) = 0;
    virtual void DeletarIndice(const QString& ANome, const QString& ATabela) = 0;
    // An empty ANome: the table's primary key.
    virtual void DeletarPRIMARYKEY(const QString& ATabela, const QString& ANome) = 0;
    virtual void DeletarProcedure(const QString& ANome) = 0;
    virtual void DeletarTabela(const QString& ATabela) = 0;
    virtual void DeletarTRIGGER(const QString& ANome, const QString& ATabela) = 0;
    virtual void DeletarVisao(const QString& AView) = 0;
    // ATirar: the NOT NULL goes; else nulls become AValorUpdateNull and the NOT NULL is set.
    virtual void MudarNotNullCampo(const QString& ATabela, const QString& ACampo, bool ATirar,
                                   const QVariant& AValorUpdateNull, const QString& DicionarioNaoUsar,
                                   TFieldType ATipo, Integer AEscala, Integer APrescisao) = 0;
    // APosicao 1-based; Firebird only.
    virtual void MudarPosicaoCampo(const QString& ATabela, const QString& ACampo, Integer APosicao) = 0;
    // AEscala the size, APrescisao the scale; AComTemp by way of a temporary column. Raises on
    // failure.
    virtual void MudarTipoCampo(const QString& ATabela, const QString& ACampo, TFieldType ATipo, Integer AEscala,
                                Integer APrescisao, bool AComTemp, const QString& AUpdateTemp) = 0;
};
