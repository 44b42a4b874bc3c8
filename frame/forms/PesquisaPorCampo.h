#pragma once
// What the searches by column share: the search panel with the column, the
// operator, the letter case and the value, and the query they narrow. The caller's statement is wrapped, and a
// search rewrites only the condition line under the WHERE marker and a
// title click only the lines from the ORDER BY marker on. Values never
// enter the statement's text: the caller's are bound by name, the searched
// one to a parameter of the dialog's own.

#include "frame/forms/DialogoPesquisa.h"
#include "frame/forms/MarcasSQL.h"

#include <QVariantMap>

enum class pgStyle { pgSingle, pgWordSearch };

// The comparison with the column expression for an operator of the lists
// ("Contendo", "Iniciado", "Finalizado", "=", "<", "<=", ">", ">=", "<>"),
// against the parameter ParametroPesquisa, and the value to bind to it.
struct TPredicado {
    QString Comparacao;
    QString Valor;
};
inline const QString ParametroPesquisa = QStringLiteral("PesquisaGlobalValor");
TPredicado Predicado(const QString& operador, const QString& valor);

class TPesquisaPorCampo : public TDialogoPesquisa {
public:
    TComboBox* ComboBox1;
    TComboBox* ComboBox2;
    TEdit* Word_Search;
    TRadioButton* RadioMinuscula;
    TRadioButton* RadioMaiuscula;
    TRadioButton* RadioIdentico;
    TPopupMenu* PopupMenu2;
    TMenuItem* Localizar1;

    void Localizar1Click(QObject* Sender);

protected:
    // The operators in the order of the dialog's list; the caption of its
    // search menu item.
    TPesquisaPorCampo(QWidget* owner, const QStringList& operadores, const QString& legendaPesquisar);

    // The statement replaced by the lines, the caller's values bound by
    // name (every other parameter emptied), and opened.
    void AbreConsulta(const QStringList& linhas, const QVariantMap& valores);
    // Offers the search panel, with the query's columns and the
    // preselections (1-based), or hides it.
    void OfereceBusca(pgStyle Style, int DefaultField, int DefaultOperator);
    // The column list: the query's column names, each whole in the box.
    void ListaColunas();
    // The dialog as wide as its search panel needs, within the screen.
    void CabeOPainel();
    // Replaces the search condition by the panel's and binds its value.
    void MontaCondicao();
    struct TCondicao {
        QString Expressao, Comparacao;
        QVariant Valor;
    };
    TCondicao Condicao(const QString& coluna, const QString& operador, const QString& valor) const;
    // The columns' types as the whole statement's rows gave them: a column
    // SQLite gives no declared type takes its type from the rows, and a
    // search that found none would leave it compared as a text.
    QHash<QString, TFieldType> TiposDasColunas;
    // Runs a rewrite of the statement and opens it; when the database
    // refuses it, the statement and the rows before it stay and the error
    // goes on.
    void Reabre(const std::function<void()>& reescreve);
    // After a search: one row chooses it as OK does; with more the first
    // becomes current and the search ends with the silent abort.
    void EscolheUnica();
    // The tool bar's "&Localizar" after a gap, disabled until there is
    // something to look for.
    TSpeedButton* BotaoLocalizar(TPanel*& Panel2, TNotifyEvent onClick);
    // Orders by the column, ascending; the search condition stays.
    void OrdenaPelaColuna(QString campo);  // a copy: the grid's columns go when the query closes
    // The dialog's grid, named DBGrid1: a double click chooses the row as
    // OK does, a title click orders by its column.
    TDBGrid* GradeDeEscolha();
    // Modal. OK: the 1-based column of the current row; otherwise null.
    // The query closes.
    QVariant Escolhe(int coluna);
};
