#pragma once
// Where an archive lives: a SQLite file, or a database on a PostgreSQL server
// named as postgresql://user[:password]@host[:port]/db, with host a name, an
// address or (through ?host=/folder) the folder of the server's Unix socket.

#include <QString>

struct ArchiveAddress {
    enum class Engine { SQLite, PostgreSQL };
    Engine engine = Engine::SQLite;
    QString path;     // SQLite: the database file
    QString user;     // PostgreSQL
    QString password;
    QString host;     // a name, an address or a socket folder
    int port = -1;    // -1: the server's default
    QString database;

    // For messages: the file, or the address without the password.
    QString display() const;
};

// Reads --db (empty: the SQLite file in the user's data folder). False with
// a reason for a postgresql address without a database name or a bad port.
bool parseArchiveAddress(const QString &text, ArchiveAddress *out, QString *error);

// The SQLite file used when --db is absent.
QString defaultArchivePath();
