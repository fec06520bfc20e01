/*
 * Checks a path before data is written for it, then gives the caller a temporary file that is
 * moved over the target at the end. open records what stat says about the target, and the
 * comparisons and putInPlace rely on that record. Without a call to putInPlace the target stays as
 * it was, since the destructor deletes only the temporary file.
 */
#include "standin/OutputFile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace QMA
{
namespace
{
    juce::String describeKind (mode_t mode)
    {
        if (S_ISDIR (mode))
            return "it is a folder";
        if (S_ISCHR (mode) || S_ISBLK (mode))
            return "it is a device";
        if (S_ISFIFO (mode))
            return "it is a named pipe";
        if (S_ISSOCK (mode))
            return "it is a socket";
        return "it is not a regular file";
    }
} // namespace

// Members are initialised in the order they are declared, so cleanup must stay declared after
// temporary, whose file name it takes.
OutputFile::OutputFile (const juce::File& targetFile)
    : target (targetFile)
    , temporary (targetFile)
    , cleanup (temporary.getFile())
{
}

OutputFile::~OutputFile()
{
    // While still marked for removal on interruption.
    temporary.deleteTemporaryFile();
}

std::unique_ptr<OutputFile> OutputFile::open (const juce::File& path, juce::String& problem)
{
    const auto name = path.getFullPathName();
    struct stat info = {};
    juce::File target = path;

    // lstat looks at the link itself, where stat would follow it. When nothing exists at path,
    // lstat fails and the path is used as it stands.
    if (lstat (name.toRawUTF8(), &info) == 0 && S_ISLNK (info.st_mode))
    {
        char resolved[PATH_MAX];

        if (realpath (name.toRawUTF8(), resolved) == nullptr)
        {
            problem = errno == ENOENT ? "it is a symbolic link to a file that does not exist"
                                      : "its symbolic link cannot be followed";
            return nullptr;
        }

        target = juce::File (juce::String::fromUTF8 (resolved));
    }

    std::unique_ptr<OutputFile> file;

    if (stat (target.getFullPathName().toRawUTF8(), &info) == 0)
    {
        if (!S_ISREG (info.st_mode))
            problem = describeKind (info.st_mode);
        // Renaming over a file needs only the folder's permission, and root may write any file:
        // the file's own bits decide.
        else if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
                 access (target.getFullPathName().toRawUTF8(), W_OK) != 0)
            problem = "it is read-only";

        // problem must arrive empty, because text left in it by an earlier call would count as a
        // refusal here.
        if (problem.isNotEmpty())
            return nullptr;

        file.reset (new OutputFile (target));
        file->exists = true;
        // Drops the file type and keeps the permission, setuid, setgid and sticky bits: 0100644
        // becomes 0644.
        file->mode = info.st_mode & 07777;
    }
    else
    {
        struct stat folder = {};

        if (stat (target.getParentDirectory().getFullPathName().toRawUTF8(), &folder) != 0 || !S_ISDIR (folder.st_mode))
        {
            problem = "no such folder";
            return nullptr;
        }

        file.reset (new OutputFile (target));
        // A file not yet created has no inode, so its folder's identity is recorded and
        // isSameFileAs compares the names as well.
        info = folder;
    }

    file->device = info.st_dev;
    file->inode = info.st_ino;
    return file;
}

bool OutputFile::isSameFileAs (const OutputFile& other) const noexcept
{
    if (exists != other.exists || device != other.device || inode != other.inode)
        return false;

    // Two new files in one folder are the same when their names are.
    return exists || target.getFileName() == other.target.getFileName();
}

bool OutputFile::wouldReplace (const juce::File& existingFile) const
{
    struct stat info = {};
    return exists && stat (existingFile.getFullPathName().toRawUTF8(), &info) == 0 && info.st_dev == device &&
           info.st_ino == inode;
}

bool OutputFile::putInPlace()
{
    // Done before the move, so the replacement already carries the old permissions when it appears
    // under the target's name.
    if (exists)
        chmod (getTemporaryFile().getFullPathName().toRawUTF8(), mode);

    return temporary.overwriteTargetFileWithTemporary();
}
} // namespace QMA
