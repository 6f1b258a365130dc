// The printouts of the customer-service window.
