// The searches of the customer-service tabs.
