// Argument cells to and from Java byte arrays, for both Java bridges.
//
// Every function leaves at most the references it returns; each reports a
// JNI failure as false or null with the Java exception still pending, which
// the caller either clears or hands back to the VM by returning.
#pragma once

#include <jni.h>

#include <cstdint>
#include <string>

#include "transport/CArgument.h"

namespace javacells {

// A new Java byte array of exactly the cell's length holding its bytes (empty
// for an empty or null cell); null when the VM could not make it.
jbyteArray ToJava(JNIEnv* a_pEnv, const CArgument& a_Cell);

// Sets the cell to a copy of the array's bytes; a null array gives an empty
// cell that is not marked null.
bool FromJava(JNIEnv* a_pEnv, jbyteArray a_Array, CArgument* a_pCell);

// What a null element of a job array becomes.
enum class NullElement {
  MARK_NULL,  // an empty cell marked null (in process)
  EMPTY,      // an empty cell without the mark (over the queue)
};

// Cell i := element i for the first `a_Count` elements; every element read is
// set to null in the Java array. On failure the cells read so far are kept.
// For the job array of a native method's own call: a few elements' local
// references stay until it returns.
bool ReadJobArray(JNIEnv* a_pEnv, jobjectArray a_Array, CArgument* a_pCells, int32_t a_Count, NullElement a_Null);

// Whether the local references of a few elements may stay until the native
// method returns: only where no loop of calls (callbacks) piles them up.
enum class References {
  RELEASE_EACH,
  KEEP_UNTIL_RETURN,
};

// Element a_First + i := a new byte array of cell i, for i below `a_Count`.
bool WriteCells(JNIEnv* a_pEnv, jobjectArray a_Array, int32_t a_First, const CArgument* a_pCells, int32_t a_Count,
                References a_References = References::RELEASE_EACH);

// The array handed to the Java `callback`: element 0 is `a_Head` (eight
// bytes: the queue handle, or zeros in process), elements 1 to n the cells.
jobjectArray NewCallbackArray(JNIEnv* a_pEnv, jclass a_ByteArrayClass, const unsigned char (&a_Head)[8],
                              const CArgument* a_pCells, int32_t a_Count);

// Reads elements 1 to n of a callback array back into the cells, all or
// nothing: on failure the cells are unchanged. Every element read, the head
// included, is set to null in the Java array.
bool ReadCallbackArray(JNIEnv* a_pEnv, jobjectArray a_Array, CArgument* a_pCells, int32_t a_Count);

// True when the cell holds exactly the text, its length included (a job code
// such as "getWin32WindowHandle" followed by anything is another text).
bool IsText(const CArgument& a_Cell, const char* a_pText);

// `*a_pText` := the string's characters (modified UTF-8); false for a null
// string, or when the VM could not hand them out (its error pending).
bool ReadString(JNIEnv* a_pEnv, jstring a_String, std::string* a_pText);

}  // namespace javacells
