#pragma once
// A control that refers to a record of another table (a link field frame): Alt+Up on a visual
// form opens the record form of that record through the nearest parent implementing it.
class ILinkCadastro {
public:
    virtual ~ILinkCadastro() = default;
    virtual void AbrirCadastroLocalizarRegistro() = 0;
};
