// A class folder that browsers write into: every scored lesson, practice or worksheet line
// of the web edition arrives as one small file of its own, created once and never
// rewritten, in a folder of the child's (lessons/<child>/lesson-<device>-<time>-<n>.txt):
//
//   multiplication lesson 1
//   record
//   <the child's 54-byte record as the lesson wrote it, or nothing for a worksheet>
//   history
//   <the lesson's history.csv line>
//   facts
//   <the lesson's facts.csv lines, one a problem>
//   end
//
// Lines end in CRLF. A file without its last line is still being written and is left for
// later. The same lesson sent twice (a lost answer, a copy from a teacher's upload) has the
// same history line and counts once.
#pragma once

#include <string>
#include <vector>

#include "lesson/history.h"
#include "lesson/record.h"

namespace lesson {

inline const char* classLessonsFolder = "lessons";
inline const char* classLessonHeader = "multiplication lesson 1";

// The child's folder name: the keys cut to the record's fields, every character but
// letters, digits, blank, '-' and '_' written %XX, and a '+' between them; never a path
// separator, never "." or "..".
std::string childFolderName(const std::string& key1, const std::string& key2);

struct ClassLesson {
    std::string fileName;
    std::string record;  // 54 bytes, or empty
    bool hasEntry = false;
    HistoryEntry entry;
    std::string historyLine;  // as in the file, without its line end
    std::vector<std::string> facts;
};

std::string classLessonText(const std::string& record, const std::string& historyLine,
                            const std::vector<std::string>& facts);
// False for a file that is not whole or not such a file.
bool parseClassLesson(const std::string& bytes, ClassLesson& lesson);

// The lesson files of one child (`childFolder` from childFolderName) or, with an empty one,
// of every child, under `folder`/lessons; each lesson once, oldest first. `unreadable`
// counts the files that could not be read or are not whole.
std::vector<ClassLesson> readClassLessons(const std::string& folder, const std::string& childFolder,
                                          int* unreadable = nullptr);

// The scored mode (index into scoredModes) of a history line, or -1.
int scoredModeOf(const HistoryEntry& entry);

// Puts the newest lesson of each scored mode into `results`, unless the history has a later
// lesson of the mode (`notBefore`, a time for each scored mode: the record holds that one).
void applyNewestLessons(const std::vector<ClassLesson>& lessons, Results& results,
                        const std::vector<std::string>& notBefore = {});
// The time of the student's last lesson of each scored mode in a history, "" for none.
std::vector<std::string> lastLessonTimes(const History& history, const std::string& key1, const std::string& key2);

// The student's standing in the class: `results` as read from the data folder's record,
// modes without a result there taken from the class's scores.DAT where it is another file
// (the web edition), then the newest lesson of each mode from the class folder where the
// data folder's history.csv has none later.
void addClassStanding(const std::string& key1, const std::string& key2, Results& results);

}  // namespace lesson
