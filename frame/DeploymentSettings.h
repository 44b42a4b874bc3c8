#pragma once
// What a deployment sets for the library and never goes into the code: the
// database role's password and the connection of its own. Read from the
// environment (TARVELO_ROLE_PASSWORD, TARVELO_SERVER_NAME, TARVELO_USER_NAME,
// TARVELO_PASSWORD) or from "tarvelo.ini" beside the host program, the
// environment first. Never logged or shown.

#include <QString>

struct TDeploymentSettings {
    QString RolePassword, ServerName, UserName, Password;
    static TDeploymentSettings Load();
};
