// The native side of BareCall: returns at once.
#include <jni.h>

extern "C" JNIEXPORT jboolean JNICALL Java_com_zub_kelvu_jobs_BareCall_execute(JNIEnv*, jclass, jobjectArray, jobject) {
  return JNI_TRUE;
}
