#include "jobhost/ClientWatch.h"

#include <cstdlib>
#include <thread>

#include "jobhost/JobHost.h"
#include "transport/Log.h"
#include "transport/MessageQueue.h"

uint32_t ClientWatch::run() {
  for (;;) {
    {
      std::lock_guard<std::mutex> t_Lock(m_Mutex);
      if (m_Stopped) return 0;
      if (!m_pQueue->isCreatorAlive()) {
        LogWrite(kServerCategory, LOG_INFO, "MQ client gone - removing MQ %s and shutting down server",
                 static_cast<const char*>(m_pQueue->getName()));
        m_pQueue->removeObjects();
        // Workers may be inside a job or waiting for a callback answer that
        // will never come: nothing is closed under them.
        std::_Exit(0);
      }
    }
    std::this_thread::sleep_for(kInterval);
  }
}

void ClientWatch::stop() {
  std::lock_guard<std::mutex> t_Lock(m_Mutex);
  m_Stopped = true;
}
