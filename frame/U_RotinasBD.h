#pragma once
// The routines every subsystem uses to reach the product's database the
// same way. Each runs its own query on "Data_Base" and frees it before it
// returns; database errors reach the caller unless a routine says otherwise.

#include "platform/core/DateTime.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>

class TDataSet;
class TQuery;

// A fresh query on "Data_Base" with the statement's lines, as code issues them.
std::unique_ptr<TQuery> NovaQuery(const QStringList& linhas);

bool PodeImprimir(const QString& NomeForm);
QString RazaoSocialEmpresa(double Codigo);
// The current company's logo; nothing when there is none or it cannot be read.
std::optional<QImage> LogotipoEmpresa();
QString UsuarioBanco();
// The names and the condition are pasted into the statement: they must be
// program constants, never text the user typed. Valor is bound.
QVariant BuscaValor(const QString& Tabela, const QString& Campo, const QString& Chave, const QString& Condicao,
                    const QVariant& Valor);
// Coluna is pasted into the statement: a program constant only.
QVariant LeConfiguracao(const QString& Coluna);
// Locks one row until the open transaction ends (SELECT … FOR UPDATE), so
// that what is read of it next is what no other transaction changes before
// this one ends: false when no row has the key. The names are pasted into
// the statement: program constants only; the key is bound.
bool TravaLinha(const QString& Tabela, const QString& Chave, double Valor);
// An operation that commits its own work together with a file or a print
// (Operacao names it, as "A remessa do pagamento 3") refused, the user
// told, while the host holds a transaction open on the connection: its
// commit would end the host's, and the host's rollback would undo its
// marks after the file or the print was out. Nothing is changed.
void ExigeSessaoSemTransacao(const QString& Operacao);
QVariant EmpresaAtual();
// Every list, search and lookup of a company's rows (accounts, titles,
// cheques, credits) keeps to the company in the form's box: this condition
// on the column holding a row's company, its value bound to the parameter
// EmpresaNaCaixa names. Another company's row is as unknown to the form as
// one that does not exist. Coluna is pasted: a program constant only.
QString DaEmpresaNaCaixa(const QString& Coluna);
inline const QString EmpresaNaCaixa = QStringLiteral("empresa_na_caixa");
void SubstituiNoSQL(TQuery& Query, const QString& De, const QString& Para);
double ProximoSequencial(const QString& NomeSequence);
TDateTime DataServidor();
bool RegistroAlterado(TDataSet* Query);
void ApagaClausulaIn(int Chave);
void GravaClausulaIn(int Chave, const QVariant& Valor);
QString SubstituiTexto(const QString& Texto, const QString& De, const QString& Para);
void AlternaTrechosSQL(TQuery& Query, const QStringList& Nomes, bool Liga);
int DVCodigoBarras(const QString& CodigoBarras);
// A typed line's field digit: weights 2, 1, 2... from the right, the digits of each product added.
int Modulo10(QStringView Digitos);
// A utility bill's digit by modulo 11: weights 2 to 9 from the right, remainders 0 and 1 give 0.
int Modulo11Arrecadacao(QStringView Digitos);
// The connection parameters the host left in the session table, one
// "name=value" line each; the rows read are deleted.
QString LeSessaoBDE();

// A variant as the platform writes it as text: numbers and dates with the
// process's format settings, null as the empty text.
QString VariantToText(const QVariant& Valor);
