#pragma once
// The suppliers' list and record forms the list and record-edit bases are
// tried on, written as the subsystems derive theirs: the list's query with
// cached updates, a parameter of its own and an update object; a grid
// ordered by its titles; data edits on the current record.

#include "Fornecedores.h"
#include "frame/forms/C_DetailGrid2.h"
#include "frame/forms/C_EntryGrid2.h"
#include "platform/core/Exceptions.h"

#include <QVBoxLayout>

inline const QString SqlFornecedores =
    "SELECT CODIGO_FORNECEDOR, RAZAO_SOCIAL, TIPO_PESSOA FROM TORVA_MAT.FORNECEDOR\nWHERE CODIGO_FORNECEDOR <= :ultimo";

// The suppliers up to the fifth, written back through the update object.
struct TConsultaFornecedores {
    TConsultaFornecedores() {
        Q_Fornecedor.Name = "Q_Fornecedor";
        Q_Fornecedor.SQL.SetText(SqlFornecedores);
        Q_Fornecedor.ParamByName("ultimo").SetAsInteger(5);
        Q_Fornecedor.CachedUpdates = true;
        Q_Fornecedor.UpdateObject = &UPD_Fornecedor;
        UPD_Fornecedor.ModifySQL.Add(
            "UPDATE TORVA_MAT.FORNECEDOR SET RAZAO_SOCIAL = :RAZAO_SOCIAL, TIPO_PESSOA = :TIPO_PESSOA"
            " WHERE CODIGO_FORNECEDOR = :OLD_CODIGO_FORNECEDOR");
        UPD_Fornecedor.InsertSQL.Add(
            "INSERT INTO TORVA_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, TIPO_PESSOA)"
            " VALUES (:CODIGO_FORNECEDOR, :RAZAO_SOCIAL, :TIPO_PESSOA)");
        UPD_Fornecedor.DeleteSQL.Add("DELETE FROM TORVA_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = :OLD_CODIGO_FORNECEDOR");
    }
    TQuery Q_Fornecedor;
    TUpdateSQL UPD_Fornecedor;
};

class TF_Fornecedores : public TF_EntryGrid2 {
public:
    TF_Fornecedores() {
        SetCaption("Fornecedores");
        DBGrid1 = Named(new TDBGrid(ClientArea), "DBGrid1");
        (new QVBoxLayout(ClientArea))->addWidget(DBGrid1);
        DBGrid1->SetDataSet(&consulta.Q_Fornecedor);
        DBGrid1->OnTitleClick = [this](const TGridColumn& c) { OnCliqueTitulo(*DBGrid1, c); };
        OnCreate = [this] {
            FormCreate();
            MainTable = &consulta.Q_Fornecedor;
            Grid = DBGrid1;
            B_Print->setEnabled(true);
        };
    }

    TQuery& Q_Fornecedor() { return consulta.Q_Fornecedor; }
    TDBGrid* DBGrid1;

private:
    TConsultaFornecedores consulta;
};

// OnCommit records each call and fails while FalhaNoCommit is set.
class TF_Fornecedor : public TF_DetailGrid2 {
public:
    TF_Fornecedor() {
        E_Codigo = Named(new TDBEdit(ClientArea), "E_Codigo");
        E_Razao = Named(new TDBEdit(ClientArea), "E_Razao");
        E_Tipo = Named(new TDBEdit(ClientArea), "E_Tipo");
        B_Contatos = Named(new TSpeedButton(ClientArea), "B_Contatos");
        B_Contatos->setEnabled(false);
        DBGrid1 = Named(new TDBGrid(ClientArea), "DBGrid1");
        auto* layout = new QVBoxLayout(ClientArea);
        for (QWidget* w : std::initializer_list<QWidget*>{E_Codigo, E_Razao, E_Tipo, B_Contatos, DBGrid1})
            layout->addWidget(w);
        OnCreate = [this] {
            FormCreate();
            OnCommit = [this](bool exclusao) {
                Commits << exclusao;
                if (FalhaNoCommit) throw EDatabaseError("lançamento recusado");
            };
        };
        OnShow = [this] {
            FirstTabField = E_Razao;
            FormShow();
        };
    }

    void Liga(TQuery* q) {
        E_Codigo->SetField(q, "CODIGO_FORNECEDOR");
        E_Razao->SetField(q, "RAZAO_SOCIAL");
        E_Tipo->SetField(q, "TIPO_PESSOA");
        DBGrid1->SetDataSet(q);
    }

    TDBEdit* E_Codigo;
    TDBEdit* E_Razao;
    TDBEdit* E_Tipo;
    TSpeedButton* B_Contatos;
    TDBGrid* DBGrid1;
    QList<bool> Commits;
    bool FalhaNoCommit = false;
};

class FormasFornecedorTest : public FornecedoresTest {
protected:
    // The supplier's name as the database holds it; "-" when there is no such row.
    QString NoBanco(int codigo) {
        QString nome = "-";
        host->Query(QString("SELECT IFNULL(RAZAO_SOCIAL, '') FROM TORVA_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = %1").arg(codigo),
                    [&](const QStringList& row) { nome = row[0]; });
        return nome;
    }
};
