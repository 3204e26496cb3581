/*
 * Turns an error code from the file module into the two things a message needs: a French reason
 * and a run-time error number. Both public functions take the same path, a search of one constant
 * table through find_row, so the reason and the number for a code come from the same row. Each has
 * its own fallback for a code without a row, so neither can fail. Nothing here changes after
 * start-up, and calls may come in any order.
 */
#include "platform/files/file_errors.h"

#include <cerrno>

namespace platform {
namespace {

struct ErrorRow {
    // Either an errno value or one of the refusal constants; it is the search key, so a second row
    // with the same value would never be reached.
    int error;
    int number;  // the run-time error number
    // Must not be null, since file_reason builds a std::string from it.
    const char* reason;
};

// Every error the module can pass on: what open, stat, read, write, fsync,
// fchown, fchmod, the ACL and attribute copies, close and rename return on
// Linux, what starting a program returns, and our refusals.
constexpr ErrorRow kErrors[] = {
    {ENOENT, 2, "fichier ou dossier introuvable"},
    {ENOTDIR, 3, "un élément du chemin n'est pas un dossier"},
    {ENAMETOOLONG, 3, "nom de fichier trop long"},
    {ELOOP, 3, "trop de liens symboliques en chaîne"},
    {EMFILE, 4, "trop de fichiers ouverts par le programme"},
    {ENFILE, 4, "trop de fichiers ouverts sur le système"},
    {EACCES, 5, "permission refusée"},
    {EPERM, 5, "opération non permise"},
    {EISDIR, 5, "c'est un dossier"},
    {EROFS, 5, "système de fichiers en lecture seule"},
    {ETXTBSY, 5, "fichier d'un programme en cours d'exécution"},
    {EBUSY, 5, "fichier ou périphérique occupé"},
    {EEXIST, 5, "le fichier existe déjà"},
    {ENOTEMPTY, 5, "le dossier n'est pas vide"},
    {EXDEV, 5, "autre système de fichiers"},
    {EMLINK, 5, "trop de liens"},
    {ENXIO, 5, "périphérique absent ou sans lecteur"},
    {ENODEV, 5, "périphérique inconnu"},
    {ENOSPC, 101, "disque plein"},
    {EDQUOT, 101, "quota de disque dépassé"},
    {EFBIG, 101, "fichier trop grand pour la limite permise"},
    {EIO, 101, "erreur d'entrée/sortie"},
    {ENOMEM, 101, "mémoire insuffisante"},
    {EOVERFLOW, 101, "fichier trop grand pour être lu"},
    {EINVAL, 101, "opération impossible sur ce fichier"},
    {EBADF, 101, "fichier non ouvert"},
    {EFAULT, 101, "adresse invalide"},
    {EAGAIN, 101, "ressource momentanément indisponible"},
    {EINTR, 101, "appel interrompu"},
    {EPIPE, 101, "plus personne ne lit la sortie"},
    {ESTALE, 101, "fichier réseau périmé"},
    {ENOLCK, 101, "plus de verrou disponible"},
    {EOPNOTSUPP, 101, "opération non prise en charge par ce système de fichiers"},
    {ETIMEDOUT, 101, "délai dépassé"},
    {ENOTCONN, 101, "connexion absente"},
    {ENOBUFS, 101, "plus de tampon disponible"},
    {ENODATA, 101, "attribut absent"},
    {ERANGE, 101, "attribut trop grand"},
    {E2BIG, 101, "liste d'arguments trop longue"},
    {ENOEXEC, 101, "ce n'est pas un programme exécutable"},
    {ECHILD, 101, "processus enfant introuvable"},
    {ENOSYS, 101, "fonction absente du système"},
    {ESPIPE, 101, "déplacement impossible dans ce fichier"},
    {ENOTTY, 101, "opération impossible sur ce périphérique"},
    {refusal::kFifo, 5, "c'est un tube nommé (FIFO), pas un fichier ordinaire"},
    {refusal::kSocket, 5, "c'est une prise de communication (socket), pas un fichier ordinaire"},
    {refusal::kBlockDevice, 5, "c'est un périphérique en mode bloc, pas un fichier ordinaire"},
    {refusal::kCharDevice, 5, "c'est un périphérique, pas un fichier ordinaire"},
    {refusal::kOther, 5, "ce n'est pas un fichier ordinaire"},
    {refusal::kForeignLink, 5, "lien symbolique d'un autre utilisateur, non suivi"},
    {refusal::kNameMoved, 5, "le nom désigne un autre fichier depuis le début du traitement"},
    {refusal::kChangedDuringRun, 5, "fichier modifié pendant le traitement"},
    {refusal::kWorkingFileMoved, 5, "le fichier de travail a été remplacé ou retiré par un autre programme"},
    {refusal::kAttributesUnreadable, 5,
     "attributs étendus illisibles sans permission de lecture : ils seraient perdus"},
    {refusal::kNoNewFile, 5, "ce dossier ne prend aucun nouveau fichier, pas même le fichier de travail"},
};

// Walks the rows from the top and stops at the first match. The pointer leads into the constant
// table, so it stays valid for the whole run; callers must test it for null.
const ErrorRow* find_row(int error) {
    for (const ErrorRow& row : kErrors) {
        if (row.error == error) return &row;
    }
    return nullptr;
}

}  // namespace

std::string file_reason(int error) {
    if (const ErrorRow* row = find_row(error)) return row->reason;
    // A refusal added to the header without a row here would end up on this line: 100012, say,
    // would read "erreur du système n° 100012". So would 0, which has no row, so success must be
    // ruled out before the call.
    return "erreur du système n° " + std::to_string(error);
}

int file_error_number(int error) {
    if (const ErrorRow* row = find_row(error)) return row->number;
    // The same number as for a full disk or an I/O error, so a code without a row cannot be told
    // from those by number alone.
    return 101;
}

}  // namespace platform
